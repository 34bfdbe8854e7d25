// SPDX-License-Identifier: GPL-3.0-or-later
#include <QList>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/platform/ClipboardWriter.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

TEST(PlatformClipboard, FileUrlsAreListedInOrderForUriListAndFileManagers) {
  test::ensureGuiApplication();
  const std::vector<std::filesystem::path> paths = {"/tmp/a b/report_r.pdf", "/tmp/z/ä#1.txt"};
  const std::unique_ptr<QMimeData> data = fileUrlsMimeData(paths);
  ASSERT_TRUE(data->hasUrls());
  // Qt's URL list must hold one entry per path in the given order, each equal to what
  // QUrl::fromLocalFile makes. This covers the space, the non-ASCII letter and the hash sign.
  EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile("/tmp/a b/report_r.pdf"),
                                       QUrl::fromLocalFile("/tmp/z/ä#1.txt")}));
  // The GNOME payload is the word "copy" followed by one fully encoded URL per line. The lines are
  // joined by a bare LF, with none after the last. The hash becomes %23 and the letter its UTF-8
  // bytes %C3%A4.
  EXPECT_EQ(data->data("x-special/gnome-copied-files"),
            QByteArray("copy\nfile:///tmp/a%20b/report_r.pdf\nfile:///tmp/z/%C3%A4%231.txt"));
  const QByteArray uriList = data->data("text/uri-list");
  // text/uri-list separates entries with CRLF. Only the start is compared, so whatever Qt appends
  // after the last entry does not matter. On failure the stream prints the actual bytes.
  EXPECT_TRUE(uriList.startsWith("file:///tmp/a%20b/report_r.pdf\r\nfile:///tmp/z/%C3%A4%231.txt"))
      << uriList.toStdString();
}

TEST(PlatformClipboard, ANameThatIsNotUtf8IsListedUnderItsOwnBytes) {
  test::ensureGuiApplication();
  // The byte 0xE9 on its own is not valid UTF-8. The expectation is that it is percent-encoded as
  // %E9, unchanged, in both formats.
  const std::unique_ptr<QMimeData> data = fileUrlsMimeData({"/tmp/caf\xe9_r.txt"});
  const QByteArray uriList = data->data("text/uri-list");
  EXPECT_TRUE(uriList.startsWith("file:///tmp/caf%E9_r.txt\r\n")) << uriList.toStdString();
  EXPECT_EQ(data->data("x-special/gnome-copied-files"), QByteArray("copy\nfile:///tmp/caf%E9_r.txt"));
}

TEST(PlatformClipboard, RecordingWriterKeepsFormatsAndBytesOfEachWrite) {
  test::ensureGuiApplication();
  // RecordingClipboardWriter keeps one record per write, holding the format list and the bytes for
  // each format.
  RecordingClipboardWriter writer;
  writer.write(fileUrlsMimeData({"/tmp/one.png"}));
  auto text = std::make_unique<QMimeData>();
  text->setText("hello");
  // A plain-text write follows the file write to show that non-file data is recorded as a separate
  // second entry.
  writer.write(std::move(text));
  ASSERT_EQ(writer.writes().size(), 2u);
  EXPECT_TRUE(writer.writes()[0].formats.contains("text/uri-list"));
  EXPECT_EQ(writer.writes()[0].bytes.at("x-special/gnome-copied-files"),
            QByteArray("copy\nfile:///tmp/one.png"));
  EXPECT_EQ(writer.writes()[1].bytes.at("text/plain"), QByteArray("hello"));
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/platform/ClipboardWriter.h"
#include "app/platform/FileRevealer.h"
#include "app/scheduling/VirtualScheduler.h"
#include "app/tray/Tray.h"
#include "tests/app/support/PrivateXServer.h"
#include "tests/app/support/QtTestApplication.h"
#include "tests/app/support/ScriptedThumbnailGenerator.h"
#include "tests/app/support/TrayTestSupport.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;

// The real clipboard of an X server, read by xclip as another program would. xclip
// runs asynchronously: this process's event loop serves the clipboard it owns.
class TrayClipboard : public ::testing::Test {
 protected:
  // The private X server is brought up before the GUI application is ensured, in that order, and
  // only once for the whole suite; the first test then checks that the application runs on the xcb
  // platform.
  static void SetUpTestSuite() {
    test::PrivateXServer::instance();
    test::ensureGuiApplication();
  }

  // Makes an entry whose copy is `name` in the temporary folder and writes real bytes into it,
  // because a copy that does not exist is not written to the clipboard (the last test shows 0 for
  // one); the original's path is never written.
  TrayEntry entry(const std::string& name) {
    const fs::path folder = folder_.path().toStdString();
    const TrayEntry made =
        test::trayEntry(folder / "original.png", folder / name, scheduler_.wallNow());
    std::ofstream(made.redacted) << "copy";
    EXPECT_TRUE(fs::is_regular_file(made.redacted));
    return made;
  }

  void add(const TrayEntry& made) { test::addAndWait(tray_, made); }

  // Asks for the clipboard selection in MIME type `type` and pumps events for up to 30000 ms until
  // xclip exits; on time-out the expectation fails and whatever xclip printed so far is returned.
  static QByteArray clipboardAs(const QString& type) {
    QProcess xclip;
    xclip.start("xclip", {"-o", "-selection", "clipboard", "-t", type});
    EXPECT_TRUE(test::runEventsUntil([&] { return xclip.state() == QProcess::NotRunning; }, 30000));
    return xclip.readAllStandardOutput();
  }

  // The fully percent-encoded file URI of the copy, the form both clipboard targets are checked
  // against: "my copy_r.png" ends as "my%20copy_r.png".
  static QByteArray uriOf(const TrayEntry& made) {
    return QUrl::fromLocalFile(QString::fromStdString(made.redacted.string()))
        .toEncoded(QUrl::FullyEncoded);
  }

  QTemporaryDir folder_;
  VirtualScheduler scheduler_;
  test::ScriptedThumbnailGenerator generator_;
  SystemClipboardWriter clipboard_;
  RecordingFileRevealer revealer_;
  // tray_ is declared last, so every service it is given is constructed before it and destroyed
  // after it.
  Tray tray_{TrayServices{scheduler_, generator_, clipboard_, revealer_, "/nowhere"}};
};

TEST_F(TrayClipboard, CopiedEntriesPasteAsFileUrisInOrder) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  const TrayEntry spaced = entry("my copy_r.png");
  const TrayEntry plain = entry("report_r.pdf");
  add(spaced);
  add(plain);
  // Copies two entries and expects the uri-list lines in argument order, plus the GNOME target as
  // "copy" followed by each URI on its own line with no trailing newline.
  EXPECT_EQ(tray_.copyToPasteboard({spaced, plain}), 2);

  const QByteArray uris = clipboardAs("text/uri-list");
  // Proves the space really is encoded, so the comparisons below also cover the encoding.
  EXPECT_TRUE(uriOf(spaced).contains("my%20copy_r.png"));
  // Lines are trimmed because text/uri-list lines end in CR LF and splitting on '\n' leaves the
  // '\r'.
  EXPECT_EQ(uris.split('\n').at(0).trimmed(), uriOf(spaced)) << uris.toStdString();
  EXPECT_EQ(uris.split('\n').at(1).trimmed(), uriOf(plain)) << uris.toStdString();
  EXPECT_EQ(clipboardAs("x-special/gnome-copied-files"),
            "copy\n" + uriOf(spaced) + "\n" + uriOf(plain));
}

// A copy whose name is not valid UTF-8 pastes under its own bytes, so the
// program that pastes it finds that file.
TEST_F(TrayClipboard, ANameThatIsNotUtf8PastesUnderItsOwnBytes) {
  const TrayEntry made = entry("caf\xe9_r.txt");
  add(made);
  EXPECT_EQ(tray_.copyToPasteboard({made}), 1);
  const QByteArray uris = clipboardAs("text/uri-list");
  // The expected URI is built from raw bytes: the folder path as it is, then the name's one
  // non-UTF-8 byte percent-encoded as itself.
  const QByteArray expected = "file://" + QByteArray(made.redacted.parent_path().c_str()) + "/caf%E9_r.txt";
  EXPECT_EQ(uris.split('\n').at(0).trimmed(), expected) << uris.toStdString();
  EXPECT_EQ(clipboardAs("x-special/gnome-copied-files"), "copy\n" + expected);
}

TEST_F(TrayClipboard, CopyOfOnlyMissingEntriesLeavesTheClipboardAsItWas) {
  const TrayEntry gone = entry("gone_r.png");
  add(gone);
  // Puts known text on the clipboard first, so an unchanged clipboard can be told from an emptied
  // one.
  QGuiApplication::clipboard()->setText("set before", QClipboard::Clipboard);
  fs::remove(gone.redacted);
  // The file is removed and refreshMissing runs before the copy, so the tray already knows the
  // entry is missing.
  tray_.refreshMissing();
  EXPECT_EQ(tray_.copyToPasteboard({gone}), 0);
  EXPECT_EQ(clipboardAs("UTF8_STRING"), "set before");
}

}  // namespace
}  // namespace velquin

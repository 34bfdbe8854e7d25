// SPDX-License-Identifier: GPL-3.0-or-later
#include <QMimeData>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/linux/NotchDropView.h"
#include "tests/app/support/FileUrlPaths.h"

namespace velquin {
namespace {

TEST(NotchDropView, OnlyAListOfLocalFilesIsAFileList) {
  struct Case {
    const char* name;
    QList<QUrl> urls;
    bool files;
  };
  const QUrl one = QUrl::fromLocalFile("/tmp/one.pdf");
  const QUrl two = QUrl::fromLocalFile("/tmp/a b/two.png");
  const std::vector<Case> cases = {
      {"two files", {one, two}, true},
      {"a file and a web address", {one, QUrl("https://example.org/page")}, false},
      {"a web address", {QUrl("https://example.org/x.png")}, false},
      {"nothing", {}, false},
  };
  // Each list is wrapped in QMimeData; the expected result is the same list only when every URL is
  // local, so one web address among files empties the whole answer.
  for (const Case& c : cases) {
    QMimeData data;
    data.setUrls(c.urls);
    EXPECT_EQ(NotchDropView::fileURLs(&data), c.files ? c.urls : QList<QUrl>{}) << c.name;
  }
  // Plain text holding a path is no file list, and a null pointer also gives an empty list.
  QMimeData text;
  text.setText("/tmp/one.pdf");
  EXPECT_TRUE(NotchDropView::fileURLs(&text).isEmpty());
  EXPECT_TRUE(NotchDropView::fileURLs(nullptr).isEmpty());
}

// Drag data as a drop from another program gives it: the bytes of the source's
// own list, with no conversion by QMimeData.
class ForeignDragData : public QMimeData {
 public:
  explicit ForeignDragData(QByteArray uriList) : uriList_(std::move(uriList)) {}
  // Offering only text/uri-list sends QMimeData's reads through retrieveData below, so the raw
  // bytes reach fileURLs unconverted.
  QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }

 protected:
  QVariant retrieveData(const QString& format, QMetaType) const override {
    return format == QLatin1String("text/uri-list") ? QVariant(uriList_) : QVariant();
  }

 private:
  QByteArray uriList_;
};

using test::pathsOf;

TEST(NotchDropView, TheDragsOwnUriListDecidesAndEveryURLMustBeALocalFile) {
  struct Case {
    std::string name;
    QByteArray list;
    std::vector<std::string> paths;
  };
  // The list is split at CRLF only: the lone line feed in "a\nb.txt" stays inside the path, and
  // %E9 decodes to the single byte 0xE9. A comment line yields no paths.
  const Case cases[] = {
      {"files", "file:///tmp/caf%E9.txt\r\nfile:///tmp/a\nb.txt\r\n", {"/tmp/caf\xe9.txt", "/tmp/a\nb.txt"}},
      {"a web address among files", "file:///tmp/a.txt\r\nhttps://example.org/\r\n", {}},
      {"nothing", "# only a comment\r\n", {}},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    const ForeignDragData data(item.list);
    EXPECT_EQ(pathsOf(NotchDropView::fileURLs(&data)), item.paths);
  }
}

// The arguments are the own-drag flag, the URL list and an optional question to the zone.
TEST(NotchDropView, OwnDragsEmptyListsAndTurnedDownDragsAreRefused) {
  const QList<QUrl> files{QUrl::fromLocalFile("/tmp/one.pdf")};
  const auto yes = [] { return true; };
  const auto no = [] { return false; };
  EXPECT_TRUE(NotchDropView::accepts(false, files, yes));
  // An empty function is treated as a yes.
  EXPECT_TRUE(NotchDropView::accepts(false, files, {}));
  // True as the first argument refuses even local files the zone would take.
  EXPECT_FALSE(NotchDropView::accepts(true, files, yes));
  EXPECT_FALSE(NotchDropView::accepts(false, {}, yes));
  EXPECT_FALSE(NotchDropView::accepts(false, files, no));
}

}  // namespace
}  // namespace velquin

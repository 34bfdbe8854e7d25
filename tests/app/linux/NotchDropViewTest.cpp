// SPDX-License-Identifier: GPL-3.0-or-later
#include <QMimeData>

#include <gtest/gtest.h>

#include "app/linux/NotchDropView.h"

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
  for (const Case& c : cases) {
    QMimeData data;
    data.setUrls(c.urls);
    EXPECT_EQ(NotchDropView::fileURLs(&data), c.files ? c.urls : QList<QUrl>{}) << c.name;
  }
  QMimeData text;
  text.setText("/tmp/one.pdf");
  EXPECT_TRUE(NotchDropView::fileURLs(&text).isEmpty());
  EXPECT_TRUE(NotchDropView::fileURLs(nullptr).isEmpty());
}

TEST(NotchDropView, OwnDragsEmptyListsAndTurnedDownDragsAreRefused) {
  const QList<QUrl> files{QUrl::fromLocalFile("/tmp/one.pdf")};
  const auto yes = [] { return true; };
  const auto no = [] { return false; };
  EXPECT_TRUE(NotchDropView::accepts(false, files, yes));
  EXPECT_TRUE(NotchDropView::accepts(false, files, {}));
  EXPECT_FALSE(NotchDropView::accepts(true, files, yes));
  EXPECT_FALSE(NotchDropView::accepts(false, {}, yes));
  EXPECT_FALSE(NotchDropView::accepts(false, files, no));
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// The notch controller on the real desktop adapters, on the suite's X server: a
// file drag from drag-source arms the display's pill, which shows its panel, and
// the files dropped on it start a batch.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/scheduling/SystemScheduler.h"
#include "app/linux/NotchDesktop.h"
#include "app/linux/NotchPanel.h"
#include "support/DragSourceProcess.h"
#include "tests/app/notch/support/ZoneWorld.h"

namespace velquin {
namespace {

class NotchDesktopX11Test : public test::ZoneWorld {
 protected:
  static void SetUpTestSuite() { test::ensureApplication<QApplication>(); }
};

// A file manager's drag publishes its type list; a Qt program dragging one file
// publishes none and answers only at its own time. The dropped paths keep their
// bytes: a name that is not valid UTF-8 or holds a line feed arrives as it is on
// disk.
TEST_F(NotchDesktopX11Test, AFileDragArmsThePillAndADropOnItStartsABatch) {
  QTemporaryDir folder;
  const std::filesystem::path root = QFile::encodeName(folder.path()).toStdString();
  struct Case {
    const char* name;
    const char* mode;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"a file manager's drag", "files", {"one.pdf", "two.png"}},
      {"a name that is not UTF-8", "urls", {"caf\xe9.txt"}},
      {"a line feed in a name", "urls", {"line\nfeed.txt", "three.txt"}},
      {"one file from a Qt program, no type list published", "url", {"solo.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::filesystem::path> paths;
    QStringList arguments{c.mode};
    for (const std::string& name : c.files) {
      paths.push_back(root / name);
      const int fd = ::open(paths.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0);
      ::close(fd);
      arguments << (std::string_view(c.mode) == "files"
                        ? QFile::decodeName(paths.back().c_str())
                        : QStringLiteral("file://") +
                              QString::fromLatin1(QByteArray(paths.back().c_str()).toPercentEncoding("/")));
    }
    SystemScheduler scheduler;
    NotchDesktop desktop(scheduler, motion);
    NotchController notch(NotchServices{desktop.screens(), desktop.dragWatching(), desktop.panelFactory(),
                                        ZoneServices{scheduler, desktop.pointer(), desktop.beep(), motion,
                                                     clipboard, pile, *tray, pool}});
    std::vector<std::vector<std::filesystem::path>> accepted;
    notch.onAccept = [&](const std::vector<std::filesystem::path>& batch) { accepted.push_back(batch); };
    notch.start();
    ASSERT_EQ(notch.zones().size(), 1u);
    NotchPanelController& zone = *notch.zones().begin()->second;
    auto* panel = dynamic_cast<NotchPanel*>(&zone.panel());
    ASSERT_NE(panel, nullptr);

    test::DragSourceProcess source(arguments);
    source.pressAndMove();
    // The hand keeps moving while the drag starts, back and forth, as a user's
    // does: a Qt source stamps each position with its motion's time.
    int motions = 0;
    ASSERT_TRUE(test::runEventsUntil([&] {
      if (zone.model().phase().kind() == NotchPhase::Kind::armed) return true;
      source.moveAsAMouse(1, ++motions % 2 == 0 ? QPoint(5, 3) : QPoint(-5, -3));
      return false;
    }));
    // The pill's panel is unmapped at rest and shown once the drag arms it.
    ASSERT_TRUE(test::runEventsUntil([&] { return panel->isVisible(); }));
    source.dragTo(panel->geometry().center(),
                  [&] { return zone.model().phase().kind() == NotchPhase::Kind::hovering; });
    EXPECT_EQ(source.drop(), int(Qt::CopyAction));
    ASSERT_TRUE(test::runEventsUntil([&] { return !accepted.empty(); }));
    EXPECT_EQ(accepted[0], paths);
    notch.stop();
  }
}

// A source that publishes no type list (a toolkit offering three types or fewer)
// is asked for its targets: one offering a file list arms the pill.
TEST_F(NotchDesktopX11Test, ADragWithoutATypeListArmsThePillWhenItsOwnerOffersFiles) {
  SystemScheduler scheduler;
  NotchDesktop desktop(scheduler, motion);
  NotchController notch(NotchServices{desktop.screens(), desktop.dragWatching(), desktop.panelFactory(),
                                      ZoneServices{scheduler, desktop.pointer(), desktop.beep(), motion, clipboard,
                                                   pile, *tray, pool}});
  notch.start();
  ASSERT_EQ(notch.zones().size(), 1u);
  NotchPanelController& zone = *notch.zones().begin()->second;
  auto* panel = dynamic_cast<NotchPanel*>(&zone.panel());
  ASSERT_NE(panel, nullptr);

  test::DragSourceProcess source({"selection", "file:///tmp/caf%E9.txt"});
  source.pressAndMove();
  ASSERT_TRUE(test::runEventsUntil([&] { return zone.model().phase().kind() == NotchPhase::Kind::armed; }));
  ASSERT_TRUE(test::runEventsUntil([&] { return panel->isVisible(); }));
  source.release();
  EXPECT_EQ(source.dropAction(), 0);
  ASSERT_TRUE(test::runEventsUntil([&] { return zone.model().phase().kind() != NotchPhase::Kind::armed; }));
  notch.stop();
}

}  // namespace
}  // namespace velquin

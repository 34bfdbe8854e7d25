// SPDX-License-Identifier: GPL-3.0-or-later
// The notch controller on the real desktop adapters, on the suite's X server: a
// file drag from drag-source arms the display's pill, which shows its panel, and
// the files dropped on it start a batch.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

TEST_F(NotchDesktopX11Test, AFileDragArmsThePillAndADropOnItStartsABatch) {
  QTemporaryDir folder;
  QStringList files;
  for (const char* name : {"one.pdf", "two.png"}) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    files << file.fileName();
  }
  SystemScheduler scheduler;
  NotchDesktop desktop(scheduler, motion);
  NotchController notch(NotchServices{desktop.screens(), desktop.dragWatching(), desktop.panelFactory(),
                                      ZoneServices{scheduler, desktop.pointer(), desktop.beep(), motion, clipboard,
                                                   pile, *tray}});
  std::vector<std::vector<std::filesystem::path>> accepted;
  notch.onAccept = [&](const std::vector<std::filesystem::path>& batch) { accepted.push_back(batch); };
  notch.start();
  ASSERT_EQ(notch.zones().size(), 1u);
  NotchPanelController& zone = *notch.zones().begin()->second;
  auto* panel = dynamic_cast<NotchPanel*>(&zone.panel());
  ASSERT_NE(panel, nullptr);

  test::DragSourceProcess source(QStringList{"files"} + files);
  source.pressAndMove();
  // The pill's panel is unmapped at rest and shown once the drag arms it.
  ASSERT_TRUE(test::runEventsUntil([&] { return zone.model().phase().kind() == NotchPhase::Kind::armed; }));
  ASSERT_TRUE(test::runEventsUntil([&] { return panel->isVisible(); }));
  source.dragTo(panel->geometry().center(),
                [&] { return zone.model().phase().kind() == NotchPhase::Kind::hovering; });
  EXPECT_EQ(source.drop(), int(Qt::CopyAction));
  ASSERT_TRUE(test::runEventsUntil([&] { return !accepted.empty(); }));
  EXPECT_EQ(accepted[0], (std::vector<std::filesystem::path>{files[0].toStdString(), files[1].toStdString()}));
  notch.stop();
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// What a notch panel answers a drop with, offscreen: the action it leaves on the
// drop event is what the toolkit passes on to the drag source, so a drop the panel
// does not take carries no action.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>

#include <gtest/gtest.h>

#include "app/core/NotchModel.h"
#include "app/linux/NotchPanel.h"
#include "app/platform/MotionPreference.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

TEST(NotchPanelDrop, ADropThePanelDoesNotTakeCarriesNoAction) {
  test::ensureApplication<QApplication>();
  NotchModel model(NotchGeometry(ScreenRect{0, 0, 800, 600}, 0, std::nullopt, std::nullopt));
  SettableMotionPreference motion;
  NotchPanel panel(model, motion);
  bool zoneTakes = false;
  int drops = 0;
  panel.onDrop = [&](const QList<QUrl>&) { return ++drops, zoneTakes; };
  const struct {
    const char* label;
    bool zoneTakes;
    bool closeBeforeTheDrop;
    bool accepted;
    Qt::DropAction action;
    int dropsAfter;
  } cases[] = {
      {"a drop the zone takes", true, false, true, Qt::CopyAction, 1},
      {"a drop the zone turns down", false, false, false, Qt::IgnoreAction, 2},
      {"a drop on a panel closed after the drag entered", true, true, false, Qt::IgnoreAction, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    zoneTakes = c.zoneTakes;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/notes.txt")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &enter);
    ASSERT_TRUE(enter.isAccepted());
    if (c.closeBeforeTheDrop) panel.close();
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &drop);
    EXPECT_EQ(drop.isAccepted(), c.accepted);
    EXPECT_EQ(drop.dropAction(), c.action);
    EXPECT_EQ(drops, c.dropsAfter);
  }
}

}  // namespace
}  // namespace velquin

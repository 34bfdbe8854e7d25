// SPDX-License-Identifier: GPL-3.0-or-later
// Menu tracking and the local event monitor on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/LocalEventMonitor.h"
#include "support/ShortcutTestSupport.h"

namespace GlobalShortcuts {
namespace {

using MenuTrackingTest = testing::ShortcutModuleTest;
using Call = RecordingHotKeyBackend::Call;

// Each beginning or end of menu tracking records one updateEventHandler call, so this count rises
// by two per open and close cycle.
int modeChanges(const RecordingHotKeyBackend& backend) {
  return static_cast<int>(std::ranges::count(backend.calls(), Call::Kind::updateEventHandler, &Call::kind));
}

TEST_F(MenuTrackingTest, AMenuWithASubmenuBeginsAndEndsTrackingOnce) {
  const Name name(QStringLiteral("n"));  // starts tracking
  QMenu menu;
  menu.addAction(QStringLiteral("Quit"));
  QMenu* submenu = menu.addMenu(QStringLiteral("More"));
  submenu->addAction(QStringLiteral("Find"));

  // Opening the top-level menu begins tracking and switches the backend mode once.
  menu.popup(QPoint(10, 10));
  EXPECT_TRUE(isMenuOpen());
  EXPECT_EQ(modeChanges(backend), 1);

  // A submenu opening and closing inside an open menu does not begin or end tracking on its own.
  submenu->popup(QPoint(60, 10));
  submenu->hide();
  EXPECT_TRUE(isMenuOpen());
  EXPECT_EQ(modeChanges(backend), 1);

  // Only closing the outermost menu ends tracking, giving the second mode change.
  menu.hide();
  EXPECT_FALSE(isMenuOpen());
  EXPECT_EQ(modeChanges(backend), 2);

  installMenuTrackingObservers();  // again: still one filter
  menu.popup(QPoint(10, 10));
  menu.hide();
  // The extra open and close adds exactly two changes, 2 to 4, so the repeated install did not add
  // a second filter.
  EXPECT_EQ(modeChanges(backend), 4);
}

TEST_F(MenuTrackingTest, AMenuDestroyedWhileOpenEndsTracking) {
  installMenuTrackingObservers();
  auto menu = std::make_unique<QMenu>();
  menu->addAction(QStringLiteral("Quit"));
  menu->popup(QPoint(10, 10));
  ASSERT_TRUE(isMenuOpen());
  // The menu is destroyed while still open, without hide, and tracking must still end.
  menu.reset();
  EXPECT_FALSE(isMenuOpen());
}

TEST_F(MenuTrackingTest, OtherWidgetsDoNotCount) {
  installMenuTrackingObservers();
  QLineEdit edit;
  // Showing a non-menu widget must neither open tracking nor touch the backend.
  edit.show();
  EXPECT_FALSE(isMenuOpen());
  EXPECT_EQ(modeChanges(backend), 0);
}

// Records the mouse releases it receives.
class ReleaseCounter : public QWidget {
 public:
  // Incremented once per mouse release delivered to this widget.
  int releases = 0;

 protected:
  void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

void typeA(QWidget& receiver) {
  // The press carries the text "a", so a QLineEdit that receives it appends that character;
  // sendEvent delivers it synchronously.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QApplication::sendEvent(&receiver, &press);
}

void releaseMouse(QWidget& receiver) {
  // The left button is released, so no buttons remain held afterwards.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&receiver, &release);
}

// The monitor sees only the listed event types. The callback swallows key presses and passes mouse
// releases, so one type is blocked and the other is delivered normally.
TEST(LocalEventMonitorTest, SwallowsWhatItsCallbackRefusesUntilDestroyed) {
  testing::application();
  QLineEdit edit;
  ReleaseCounter counter;
  int seen = 0;
  auto monitor = std::make_unique<LocalEventMonitor>(
      QSet<QEvent::Type>{QEvent::KeyPress, QEvent::MouseButtonRelease},
      [&](QObject*, QEvent* event) {
        ++seen;
        return event->type() == QEvent::KeyPress ? LocalEventMonitor::Verdict::swallow
                                                 : LocalEventMonitor::Verdict::pass;
      });

  typeA(edit);
  // Before start() the monitor neither intercepts nor calls the callback.
  EXPECT_EQ(edit.text(), QStringLiteral("a")) << "inactive before start()";
  EXPECT_EQ(seen, 0);

  // start() returns something that can be started again; calling it twice still runs the callback
  // once per event, so seen is 2 after two events.
  monitor->start().start();
  typeA(edit);
  releaseMouse(counter);
  EXPECT_EQ(edit.text(), QStringLiteral("a"));
  EXPECT_EQ(counter.releases, 1);
  EXPECT_EQ(seen, 2);

  // After stop() the key press reaches the edit, and the callback is not called.
  monitor->stop();
  typeA(edit);
  EXPECT_EQ(edit.text(), QStringLiteral("aa"));
  // The monitor can be restarted after stop(), and the next press is swallowed again, bringing
  // seen to 3.
  monitor->start();
  typeA(edit);
  EXPECT_EQ(edit.text(), QStringLiteral("aa"));

  // Destroying a started monitor removes its interception, so typing gets through and the callback
  // stays at three calls.
  monitor.reset();
  typeA(edit);
  EXPECT_EQ(edit.text(), QStringLiteral("aaa"));
  EXPECT_EQ(seen, 3);
}

}  // namespace
}  // namespace GlobalShortcuts

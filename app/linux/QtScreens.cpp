// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/QtScreens.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/notch/DesignCoordinates.h"

namespace velquin {

// Screens present now are watched here and later ones on screenAdded. A destroyed QScreen drops
// its own connections, so removal needs no disconnect.
QtScreens::QtScreens(QObject* parent) : QObject(parent) {
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
    watch(screen);
    // The new display changes the list even before any of its geometry changes.
    changed();
  });
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { changed(); });
  connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this] { changed(); });
}

std::vector<ScreenInfo> QtScreens::screens() const {
  QList<QScreen*> all = QGuiApplication::screens();
  QScreen* primary = QGuiApplication::primaryScreen();
  // removeOne fails when there is no primary screen, and the order is then left as Qt gives it.
  if (all.removeOne(primary)) all.prepend(primary);
  std::vector<ScreenInfo> result;
  for (const QScreen* screen : all) {
    result.push_back({screen->name(), DesignCoordinates::fromQt(QRectF(screen->geometry())),
                      DesignCoordinates::fromQt(QPointF(screen->availableGeometry().topLeft())).y});
  }
  return result;
}

void QtScreens::watch(QScreen* screen) {
  // UniqueConnection keeps a screen that is watched twice from delivering each change twice.
  connect(screen, &QScreen::geometryChanged, this, &QtScreens::changed, Qt::UniqueConnection);
  connect(screen, &QScreen::availableGeometryChanged, this, &QtScreens::changed, Qt::UniqueConnection);
}

void QtScreens::changed() {
  // For example, three geometry signals in one turn set the flag once and queue one call, so
  // onChange runs once.
  if (changePending_) return;
  changePending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // The flag is cleared before onChange runs, so a change raised from inside onChange
        // schedules a fresh call.
        changePending_ = false;
        if (onChange) onChange();
      },
      Qt::QueuedConnection);
}

}  // namespace velquin

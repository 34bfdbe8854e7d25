// SPDX-License-Identifier: GPL-3.0-or-later
// One notch zone per display, and the events that concern every zone or one.
//
// GUI thread only. Zones are keyed by the display's id; a display without an id
// gets none. No display here reports a notch, so every zone is a virtual pill
// hanging from the top of the display's available area (below a top bar). Zones are
// rebuilt on every change of the displays: a known display gets its new geometry,
// a new one a fresh zone, a vanished one is torn down (its tasks cancelled, its
// batch finished with the pile restored, its panel ordered out and closed).
//
// The four closures are set by the start-up code; every zone gets forwarders that
// hold this controller weakly and read the closure at call time. Once it or the
// closure is gone, analysis fails with AnalysisError::unreadable and redaction
// answers "Velquin is shutting down".
//
// zoneUnderMouse(): the first display whose frame holds the pointer by the
// unflipped mouse-in-rectangle rule (x in [minX, maxX), y in (minY, maxY] in y-up,
// so a pointer pushed against a top edge counts), else the primary display.
//
// offerScreenshot() offers a screenshot on the zone under the mouse while the pile
// is empty; otherwise the screenshot joins the pile, a clipboard one once it is
// saved (ClipboardScreenshot::saveOnWorker), and a failed save is logged.
//
// stop() ends the drag watcher first (every zone hears that the drag ended), stops
// listening to display changes, then tears every zone down.
#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>

#include "app/core/Logger.h"
#include "app/notch/NotchPanelController.h"
#include "app/notch/ScreensPort.h"

namespace velquin {

struct NotchServices {
  ScreensPort& screens;
  DragWatching& dragWatching;
  PanelFactory makePanel;
  ZoneServices zone;
};

class NotchController final : public QObject {
  Q_OBJECT

 public:
  explicit NotchController(NotchServices services, QObject* parent = nullptr);
  ~NotchController() override;

  AcceptFn onAccept;
  AnalyzeFn analyze;
  RedactFn redact;
  RedactedFn onRedacted;

  void start();
  void stop();

  NotchPanelController* zoneUnderMouse() const;
  void offerScreenshot(const ScreenshotOffer& offer);

  const std::map<QString, std::unique_ptr<NotchPanelController>>& zones() const { return zones_; }
  NotchPanelController* zone(const QString& id) const;

  // The zone geometry of a display: a virtual pill below its available top.
  static NotchGeometry geometryOf(const ScreenInfo& screen);

 private:
  // Adds a screenshot to the pile and shows the pile on `target`, when it is still
  // there, unless the zone is busy.
  void joinPile(const Pile::Item& item, NotchPanelController* target);
  void rebuildZones();
  void tearDown(NotchPanelController& zone);
  void installForwarders(NotchPanelController& zone);
  void fileDragChanged(bool active);
  void trayChanged();
  void pileChanged();

  NotchServices services_;
  std::map<QString, std::unique_ptr<NotchPanelController>> zones_;
  Logger log_;
};

}  // namespace velquin

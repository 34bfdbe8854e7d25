// SPDX-License-Identifier: GPL-3.0-or-later
// One notch zone: its panel and model, its phases, frames, timers and batches.
//
// GUI thread only. The zone moves its model through the phases and sizes the panel
// for each: growing happens at once, shrinking 0.38 s after the model returned to
// rest (collapse). Cards and the tray close once the pointer stayed away from them
// for 0.18 s, never before their minimum time. A batch runs from the drop (or the
// offer, or the pile) through analysis, review and redaction into the tray. A drop
// counts each file once (uniqueFiles), under its first URL's normalised path.
//
// Three task slots: pending (batch work, an offer's clipboard save, timed collapse,
// delayed settle), hoverDelay and pointerWatch. Starting a task in a slot cancels
// the previous one; cancelling does not clear a slot. Every task holds the zone weakly and does
// nothing once it is gone; so do the panel's and the model's callbacks, which
// answer false then. All delays run on the scheduler's continuous clock.
//
// The review model is let go of as soon as the review ends, by a collapse or by
// Redact (the redaction works on copies of the documents), not only when the zone
// settles.
//
// An abandoned batch (collapse, teardown) goes back on the pile when it came from
// there; once its redaction has started, only the items whose document produced no
// copy go back, and the others end as a finished batch does (their clipboard
// folders are removed), so a copy already in the tray is never redone.
//
// Log lines (category "notch") are written at the default level; rectangles are
// written as Qt's y-down desktop sees them (DesignCoordinates::rectText).
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/core/Logger.h"
#include "app/core/NotchModel.h"
#include "app/core/Pile.h"
#include "app/core/Task.h"
#include "app/notch/DesktopPorts.h"
#include "app/notch/PanelPort.h"
#include "app/notch/PipelineTypes.h"
#include "app/platform/MotionPreference.h"
#include "app/scheduling/Scheduler.h"
#include "library/notch/NotchGeometry.h"

namespace velquin {

class ClipboardPort;
class Tray;

struct ZoneServices {
  Scheduler& scheduler;
  PointerPort& pointer;
  Beep& beep;
  MotionPreference& motion;
  ClipboardPort& clipboard;
  Pile& pile;
  Tray& tray;
  QThreadPool& pool;  // saves clipboard screenshots
};

class NotchPanelController final : public QObject {
  Q_OBJECT

 public:
  static constexpr double resultDuration = 1.6;
  static constexpr double collapseDuration = 0.38;
  static constexpr double offerDuration = 8;
  static constexpr double pileShowDuration = 2;
  static constexpr double spitShowDuration = 4;
  static constexpr double spitInterval = 0.42;
  static constexpr double hoverDwell = 0.15;
  static constexpr double leaveGrace = 0.18;
  static constexpr double pointerPoll = 0.08;
  static constexpr double failureCardDuration = 3.2;
  static constexpr double partialFailureDuration = 2.6;
  static constexpr double firstRecoil = 0.13;
  static constexpr double furtherRecoil = 0.11;
  static constexpr double reducedMotionInterval = 0.15;

  NotchPanelController(const NotchGeometry& geometry, const PanelFactory& makePanel,
                       ZoneServices services);
  ~NotchPanelController() override;

  AcceptFn onAccept;
  AnalyzeFn analyze;
  RedactFn redact;
  RedactedFn onRedacted;

  const NotchGeometry& geometry() const { return geometry_; }
  NotchModel& model() { return model_; }
  const NotchModel& model() const { return model_; }
  PanelPort& panel() { return *panel_; }
  bool fileDragActive() const { return fileDragActive_; }
  Task& pending() { return pending_; }
  Task& hoverDelay() { return hoverDelay_; }
  Task& pointerWatch() { return pointerWatch_; }
  bool hasBatch() const { return batch_.has_value(); }

  // Entry points of the notch controller and the shortcut.
  void setFileDragActive(bool active);
  void offer(const ScreenshotOffer& offer);
  void showPile(double minimum);
  void toggleTray();
  void update(const NotchGeometry& geometry);
  void collapse();
  void settle();
  void finishBatch(bool restoringPile);

  // The gestures, installed as the panel's and the model's callbacks.
  void dragEntered();
  void dragExited();
  bool shouldAcceptDrop() const;
  bool drop(const QList<QUrl>& urls);
  void hoverChanged(bool inside);
  bool mouseDown();
  void offerChosen(NotchModel::OfferChoice choice);
  void pileChosen(bool redactPile);

  // Pure helpers of the zone.
  ScreenRect panelFrame(const NotchPhase& phase) const;
  // The batch title: the one item's file name in its safe one-line form
  // (shownFileName), else the pile's count label of the items.
  QString title(const std::vector<Pile::Item>& items) const;
  NotchPhase restingPhase() const;

 private:
  struct Batch {
    std::vector<Pile::Item> items;
    bool fromPile = false;
    bool redactionStarted = false;
    std::set<Uuid> copied;  // ids of the items whose document produced a copy
  };
  using Self = QPointer<NotchPanelController>;

  void applyFrame(const ScreenRect& frame);
  void present(const ScreenRect& frame);
  void applyFrameLater(const ScreenRect& frame, double delay);
  void scheduleCollapse(std::optional<double> delay = std::nullopt);
  void startBatch(std::vector<Pile::Item> items, bool fromPile, std::vector<QString> leftOut);
  void openTray(double minimum);
  void watchPointer(double minimum);
  bool trayHasEntries() const;
  bool isPill() const { return geometry_.kind() == NotchGeometry::Kind::virtualPill; }
  void removeClipboardFolders(const std::vector<Pile::Item>& items);
  // Lets go of the review model once its review has ended (collapse, Redact): its
  // documents and page images are not kept through the redaction or the tray.
  void dropReview();

  // Calls `use` with the offer's item once it exists: at once for a file; for a
  // clipboard screenshot once it is saved, off the GUI thread, as the pending task.
  // A failed save shows the failure card instead.
  void withOfferItem(std::function<void(NotchPanelController&, Pile::Item)> use);
  void redactOffer();
  void takeMore();

  void showProgress(const QString& text, std::int64_t index, std::int64_t count,
                    const QString& title);
  void showReview(std::vector<AnalyzedDocument> documents, std::vector<Pile::Item> sources,
                  const QString& title, std::vector<QString> leftOut);
  void startRedaction(const std::vector<std::vector<Finding>>& selections,
                      std::vector<AnalyzedDocument> documents, std::vector<Pile::Item> sources,
                      const QString& title);

  static Task delayedSettle(Self self, Scheduler& scheduler);
  static Task timedCollapse(Self self, Scheduler& scheduler, double delay);
  static Task frameLater(Self self, Scheduler& scheduler, ScreenRect frame, double delay);
  static Task watchLoop(Self self, Scheduler& scheduler, NotchPhase watched, ScreenSize size,
                        double deadline);
  static Task dwell(Self self, Scheduler& scheduler);
  static Task analyzeBatch(Self self, std::vector<Pile::Item> items, QString title,
                           AnalyzeFn analyze, std::vector<QString> leftOut);
  static Task redactBatch(Self self, Scheduler& scheduler, std::vector<AnalyzedDocument> documents,
                          std::vector<std::vector<Finding>> selections,
                          std::vector<Pile::Item> sources, QString title);
  static Task spit(Self self, Scheduler& scheduler, std::vector<Uuid> ids, QString title,
                   QStringList failures);

  ZoneServices services_;
  NotchGeometry geometry_;
  NotchModel model_;
  std::unique_ptr<PanelPort> panel_;
  ScreenRect frame_;  // the panel's current frame
  Logger log_;
  bool fileDragActive_ = false;
  Task pending_;
  Task hoverDelay_;
  Task pointerWatch_;
  std::optional<Batch> batch_;
};

}  // namespace velquin

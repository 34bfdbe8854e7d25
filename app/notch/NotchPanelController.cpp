// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/notch/NotchPanelController.h"

#include <algorithm>

#include "app/core/ClipboardScreenshot.h"
#include "app/core/LogCategories.h"
#include "app/core/PrivateFolders.h"
#include "app/core/ShellTexts.h"
#include "app/notch/DesignCoordinates.h"
#include "app/notch/DroppedFiles.h"
#include "app/notch/ErrorDescription.h"
#include "app/notch/PanelInputRegion.h"
#include "app/platform/FileUrls.h"
#include "app/core/PathText.h"
#include "app/tray/Tray.h"
#include "library/documents/DropSorting.h"

namespace velquin {
namespace {

using Kind = NotchPhase::Kind;

// Poll instants add up 80 ms steps; a deadline counts as reached within this slack.
constexpr double kClockSlack = 1e-6;

// Widens the rectangle by `by` on every side, so each size grows by twice that: a 100×30 rect
// grown by 8 becomes 116×46, with its origin moved back by 8 on both axes.
ScreenRect grown(const ScreenRect& rect, double by) {
  return {rect.x - by, rect.y - by, rect.width + 2 * by, rect.height + 2 * by};
}

// Inclusive on all four edges, so a point lying exactly on the border counts as inside.
bool contains(const ScreenRect& rect, const ScreenPoint& point) {
  return point.x >= rect.minX() && point.x <= rect.maxX() && point.y >= rect.minY() &&
         point.y <= rect.maxY();
}

// Each item gets a fresh random id, so two drops of the same file still make distinct items;
// finishBatch tells copied items from the rest by this id.
Pile::Item newItem(std::filesystem::path url, bool isScreenshot, bool fromClipboard) {
  return Pile::Item{Uuid::random(), std::move(url), isScreenshot, fromClipboard};
}

}  // namespace

// model_ is declared and built before panel_ because makePanel receives it, and frame_ starts at
// the zone rectangle, matching the panel's initial frame.
NotchPanelController::NotchPanelController(const NotchGeometry& geometry,
                                           const PanelFactory& makePanel, ZoneServices services)
    : services_(services),
      geometry_(geometry),
      model_(geometry),
      panel_(makePanel(model_)),
      frame_(geometry.zone()),
      log_(lcNotch()) {
  // Every callback captures a QPointer rather than `this`, so a callback arriving after the
  // controller is gone does nothing, and the bool-returning ones answer false.
  Self self(this);
  panel_->onEnter = [self] {
    if (self) self->dragEntered();
  };
  panel_->onExit = [self] {
    if (self) self->dragExited();
  };
  panel_->onDrop = [self](const QList<QUrl>& urls) { return self && self->drop(urls); };
  panel_->shouldAccept = [self] { return self && self->shouldAcceptDrop(); };
  panel_->onHover = [self](bool inside) {
    if (self) self->hoverChanged(inside);
  };
  panel_->onMouseDown = [self] { return self && self->mouseDown(); };
  model_.onOfferChoice = [self](NotchModel::OfferChoice choice) {
    if (self) self->offerChosen(choice);
  };
  model_.onPileChoice = [self](bool redactPile) {
    if (self) self->pileChosen(redactPile);
  };
  // With items already on the shared pile, a new zone opens straight into collecting with its
  // ears; otherwise it rests idle on the zone rectangle.
  settle();
  log_.log("Zone ready: %{public}s %{public}s",
           isPill() ? QStringLiteral("virtualPill") : QStringLiteral("hardware"),
           DesignCoordinates::rectText(geometry_.zone()));
}

NotchPanelController::~NotchPanelController() = default;

// Frames.

ScreenRect NotchPanelController::panelFrame(const NotchPhase& phase) const {
  // Uses the same phase grouping as PanelInputRegion::contentSize, so the content rect watched by
  // watchLoop fits this frame; a new phase kind has to be placed in both switches.
  switch (phase.kind()) {
    case Kind::idle:
    case Kind::armed:
      return geometry_.zone();
    case Kind::review:
      return geometry_.reviewFrame();
    case Kind::collecting:
    case Kind::peek:
      return geometry_.earsFrame();
    case Kind::tray:
      return geometry_.trayFrame();
    default:
      return geometry_.expandedFrame();
  }
}

// frame_ is what watchLoop places the content rect in. The pill's catcher rounds all four corners,
// a hardware notch only the bottom two.
void NotchPanelController::applyFrame(const ScreenRect& frame) {
  frame_ = frame;
  panel_->applyFrame(frame, CatcherShape{geometry_.catcherFrame(frame),
                                         geometry_.catcherCornerRadius(),
                                         isPill() ? CatcherShape::Corners::all
                                                  : CatcherShape::Corners::bottom});
}

// The growing path: the frame is set, a pill's catcher is made fully opaque, and the panel is
// raised.
void NotchPanelController::present(const ScreenRect& frame) {
  applyFrame(frame);
  if (isPill()) panel_->setCatcherOpacity(1);
  panel_->orderFront();
}

void NotchPanelController::applyFrameLater(const ScreenRect& frame, double delay) {
  frameLater(Self(this), services_.scheduler, frame, delay);
}

// This task sits in no slot, so no cancel reaches it; the check that the current phase still wants
// `frame` is its only guard, and a changed phase skips the frame.
Task NotchPanelController::frameLater(Self self, Scheduler& scheduler, ScreenRect frame,
                                      double delay) {
  co_await sleepFor(scheduler, delay);
  if (self && self->panelFrame(self->model_.phase()) == frame) self->applyFrame(frame);
}

// Resting and collapsing.

void NotchPanelController::dropReview() {
  // Only touches the model when a review is actually held.
  if (model_.review()) model_.setReview(nullptr);
}

bool NotchPanelController::trayHasEntries() const {
  return !services_.tray.list().entries().empty();
}

// A non-empty pile wins over a drag, so armed is returned only for a pill with an empty pile and a
// file drag under way.
NotchPhase NotchPanelController::restingPhase() const {
  if (!services_.pile.items().empty()) return NotchPhase::collecting();
  if (isPill() && fileDragActive_) return NotchPhase::armed();
  return NotchPhase::idle();
}

// The review, spit entry and recoil are cleared before the phase is chosen, on both the collecting
// and the idle paths.
void NotchPanelController::settle() {
  model_.setReview(nullptr);
  model_.setSpitEntry(std::nullopt);
  model_.setRecoil(false);
  if (!services_.pile.items().empty()) {
    model_.setPhase(NotchPhase::collecting());
    present(geometry_.earsFrame());
    return;
  }
  model_.setPhase(NotchPhase::idle());
  applyFrame(geometry_.zone());
  // An idle pill keeps an almost transparent catcher at 0.02 and is hidden outright only when the
  // tray is empty; otherwise it stays in front so hover and click can still open the tray.
  if (isPill()) {
    panel_->setCatcherOpacity(0.02);
    if (!trayHasEntries()) {
      panel_->orderOut();
      return;
    }
  }
  panel_->orderFront();
}

// The phase drops to rest at once so the model can animate its shrink, while the panel keeps its
// large frame until delayedSettle runs collapseDuration later. finishBatch(true) puts an abandoned
// pile batch back before restingPhase reads the pile.
void NotchPanelController::collapse() {
  pending_.cancel();
  hoverDelay_.cancel();
  pointerWatch_.cancel();
  model_.setDraggingOut(false);
  model_.setRecoil(false);
  finishBatch(true);
  model_.setPhase(restingPhase());
  dropReview();
  pending_ = delayedSettle(Self(this), services_.scheduler);
}

Task NotchPanelController::delayedSettle(Self self, Scheduler& scheduler) {
  co_await sleepFor(scheduler, collapseDuration);
  if (!self || isCancelled()) co_return;
  // Idle and collecting settle fully; armed only shrinks to the zone so the pill stays up for the
  // drag; any other phase means something new started during the 0.38 s, so nothing is touched.
  switch (self->model_.phase().kind()) {
    case Kind::idle:
    case Kind::collecting:
      self->settle();
      break;
    case Kind::armed:
      self->applyFrame(self->geometry_.zone());
      break;
    default:
      break;
  }
}

// Without a delay the result card stays resultDuration, 1.6 s, before collapsing.
void NotchPanelController::scheduleCollapse(std::optional<double> delay) {
  pending_.cancel();
  pending_ = timedCollapse(Self(this), services_.scheduler, delay.value_or(resultDuration));
}

Task NotchPanelController::timedCollapse(Self self, Scheduler& scheduler, double delay) {
  co_await sleepFor(scheduler, delay);
  if (self && !isCancelled()) self->collapse();
}

// The pointer watch.

void NotchPanelController::watchPointer(double minimum) {
  pointerWatch_.cancel();
  const NotchPhase watched = model_.phase();
  pointerWatch_ = watchLoop(Self(this), services_.scheduler, watched,
                            PanelInputRegion::contentSize(geometry_, watched), services_.scheduler.now() + minimum);
}

Task NotchPanelController::watchLoop(Self self, Scheduler& scheduler, NotchPhase watched,
                                     ScreenSize size, double deadline) {
  // Starting at now makes the leave grace count from the watch's start when the pointer is never
  // inside.
  double lastInside = scheduler.now();
  for (;;) {
    if (!isCancelled()) co_await sleepFor(scheduler, pointerPoll);
    // Any phase change ends the watch, so a watch never closes a phase it did not start on.
    if (!self || isCancelled() || self->model_.phase() != watched) co_return;
    // A drag out of the card counts as inside, and the content rect gets an 8-point margin around
    // it.
    const bool inside =
        self->model_.isDraggingOut() ||
        contains(grown(NotchGeometry::contentFrame(size, self->frame_), 8),
                 self->services_.pointer.location());
    const double now = scheduler.now();
    if (inside) {
      lastInside = now;
    } else if (now + kClockSlack >= deadline && now - lastInside + kClockSlack >= leaveGrace) {
      self->collapse();
      co_return;
    }
  }
}

// Batches.

QString NotchPanelController::title(const std::vector<Pile::Item>& items) const {
  if (items.size() == 1) return shownFileName(items.front().url);
  const bool screenshots = std::all_of(items.begin(), items.end(),
                                       [](const Pile::Item& item) { return item.isScreenshot; });
  return Pile::countLabel(static_cast<std::int64_t>(items.size()), screenshots);
}

void NotchPanelController::startBatch(std::vector<Pile::Item> items, bool fromPile,
                                      std::vector<QString> leftOut) {
  // An empty batch or an unset analyze function ends in a collapse instead of a working card.
  if (items.empty() || !analyze) {
    collapse();
    return;
  }
  // batch_ keeps its own copy of the items because `items` itself is moved into the analysis task
  // below.
  batch_ = Batch{items, fromPile, false, {}};
  pending_.cancel();
  hoverDelay_.cancel();
  pointerWatch_.cancel();
  present(geometry_.expandedFrame());
  const QString batchTitle = title(items);
  model_.setPhase(NotchPhase::working(batchTitle, ShellTexts::readingNote(0, 1)));
  // Analysis runs as the pending task, so a later collapse cancels it and finishBatch(true)
  // decides what goes back on the pile.
  pending_ = analyzeBatch(Self(this), std::move(items), batchTitle, analyze, std::move(leftOut));
}

void NotchPanelController::finishBatch(bool restoringPile) {
  // batch_ is cleared before the pile is touched, so hasBatch() is already false while items are
  // restored.
  if (!batch_) return;
  Batch batch = std::move(*batch_);
  batch_.reset();
  // Example: three pile items with one id in copied give two restored to the pile and one ended,
  // whose clipboard folder is removed.
  if (restoringPile && batch.fromPile) {
    std::vector<Pile::Item> restored;
    std::vector<Pile::Item> ended;
    for (const Pile::Item& item : batch.items)
      (batch.copied.contains(item.id) ? ended : restored).push_back(item);
    if (!restored.empty()) services_.pile.restore(restored);
    removeClipboardFolders(ended);
    return;
  }
  removeClipboardFolders(batch.items);
}

// count includes every clipboard item, even one whose folder name lacks the clipboard prefix and
// so is left in place.
void NotchPanelController::removeClipboardFolders(const std::vector<Pile::Item>& items) {
  std::int64_t count = 0;
  for (const Pile::Item& item : items) {
    if (!item.fromClipboard) continue;
    ++count;
    const std::filesystem::path folder = item.url.parent_path();
    if (folder.filename().string().starts_with(PrivateFolders::clipboardPrefix))
      PrivateFolders::removeOwnedFolder(folder);
  }
  if (count > 0) log_.log("Deleted %{public}ld copied screenshot original(s)", count);
}

// Cards and the tray.

void NotchPanelController::showPile(double minimum) {
  // An empty pile has nothing to show, so the zone collapses instead; the pointer watch is
  // restarted by watchPointer.
  if (services_.pile.items().empty()) {
    collapse();
    return;
  }
  pending_.cancel();
  hoverDelay_.cancel();
  present(geometry_.expandedFrame());
  model_.setPhase(NotchPhase::pile());
  watchPointer(minimum);
}

// Missing files are refreshed before the tray is shown. hoverDelay_ is left alone here; the
// callers cancel it.
void NotchPanelController::openTray(double minimum) {
  pending_.cancel();
  services_.tray.refreshMissing();
  present(geometry_.trayFrame());
  model_.setSpitEntry(std::nullopt);
  model_.setPhase(NotchPhase::tray());
  watchPointer(minimum);
}

// Entry points.

void NotchPanelController::setFileDragActive(bool active) {
  // The flag is recorded for every zone because restingPhase reads it, but only a pill reacts to
  // it.
  fileDragActive_ = active;
  if (!isPill()) return;
  const Kind kind = model_.phase().kind();
  // An idle pill is nearly invisible or hidden, so a starting drag presents it at zone size as
  // armed; a drag that ends while armed or hovering collapses it.
  if (kind == Kind::idle && active) {
    pending_.cancel();
    hoverDelay_.cancel();
    present(geometry_.zone());
    model_.setPhase(NotchPhase::armed());
  } else if ((kind == Kind::armed || kind == Kind::hovering) && !active) {
    collapse();
  }
}

void NotchPanelController::offer(const ScreenshotOffer& offer) {
  const Kind kind = model_.phase().kind();
  // Offers are taken only while idle, armed or peeking; during any other phase the offer is
  // dropped without a card.
  if (kind != Kind::idle && kind != Kind::armed && kind != Kind::peek) return;
  hoverDelay_.cancel();
  pending_.cancel();
  present(geometry_.expandedFrame());
  model_.setPhase(NotchPhase::offer(offer));
  log_.log("Offering to redact a screenshot");
  watchPointer(offerDuration);
}

void NotchPanelController::toggleTray() {
  const NotchPhase& phase = model_.phase();
  // A phase that allows the shortcut opens the tray for at least spitShowDuration, 4 s, when it
  // has entries; with an empty tray, or in any phase other than tray, it beeps.
  if (phase.allowsTrayShortcut()) {
    if (trayHasEntries()) {
      hoverDelay_.cancel();
      openTray(spitShowDuration);
    } else {
      services_.beep.beep();
    }
  } else if (phase.kind() == Kind::tray) {
    collapse();
  } else {
    services_.beep.beep();
  }
}

void NotchPanelController::update(const NotchGeometry& geometry) {
  // An unchanged geometry returns early, so neither the frame nor the log line repeats.
  if (geometry == geometry_) return;
  geometry_ = geometry;
  model_.setGeometry(geometry);
  applyFrame(panelFrame(model_.phase()));
  const Kind kind = model_.phase().kind();
  // Only resting phases re-settle, which restores the pill's opacity and window order at the new
  // position.
  if (kind == Kind::idle || kind == Kind::collecting) settle();
  log_.log("Zone moved: %{public}s", DesignCoordinates::rectText(geometry_.zone()));
}

// Gestures.

bool NotchPanelController::shouldAcceptDrop() const { return !model_.phase().refusesDrop(); }

void NotchPanelController::dragEntered() {
  log_.log("Drag entered the zone");
  pending_.cancel();
  hoverDelay_.cancel();
  pointerWatch_.cancel();
  // Leaving the tray keeps the tray frame for collapseDuration before growing, and frameLater
  // applies it only while the phase still wants the expanded frame.
  if (model_.phase().kind() == Kind::tray)
    applyFrameLater(geometry_.expandedFrame(), collapseDuration);
  else
    applyFrame(geometry_.expandedFrame());
  if (isPill()) panel_->setCatcherOpacity(1);
  panel_->orderFront();
  model_.setPhase(NotchPhase::hovering());
}

void NotchPanelController::dragExited() {
  // An exit is ignored unless the phase is still hovering, for example after a drop has already
  // moved it on.
  if (model_.phase().kind() != Kind::hovering) return;
  log_.log("Drag left the zone");
  collapse();
}

bool NotchPanelController::drop(const QList<QUrl>& urls) {
  const DropSorting sorted = DropSorting::sort(uniqueFiles(urls));
  log_.log("Drop: %{public}ld accepted, %{public}ld not supported", sorted.accepted.size(),
           sorted.rejected.size());
  // With nothing usable, the rejection counter grows, the rejected card shows for 1.6 s, and false
  // tells the panel the drop was not taken.
  if (sorted.accepted.isEmpty()) {
    model_.incrementRejections();
    model_.setPhase(NotchPhase::rejected());
    scheduleCollapse();
    return false;
  }
  std::vector<std::filesystem::path> files;
  for (const QUrl& url : sorted.accepted) files.push_back(localFilePath(url).lexically_normal());
  if (onAccept) onAccept(files);
  std::vector<Pile::Item> items;
  for (const std::filesystem::path& file : files) items.push_back(newItem(file, false, false));
  // An existing pile absorbs the new files and shows for at least 2 s; the unsupported files get
  // no left-out note on this path.
  if (!services_.pile.items().empty()) {
    for (const Pile::Item& item : items) services_.pile.add(item);
    showPile(pileShowDuration);
    return true;
  }
  // Unsupported files are reported in the batch as left-out notes by file name.
  std::vector<QString> leftOut;
  for (const QUrl& url : sorted.rejected)
    leftOut.push_back(ShellTexts::notSupportedLeftOut(url.fileName()));
  startBatch(std::move(items), false, std::move(leftOut));
  return true;
}

void NotchPanelController::hoverChanged(bool inside) {
  // Every hover change cancels a pending dwell; only entering an idle zone with tray entries
  // starts one.
  hoverDelay_.cancel();
  if (!inside) return;
  if (model_.phase().kind() != Kind::idle || !trayHasEntries()) return;
  hoverDelay_ = dwell(Self(this), services_.scheduler);
}

Task NotchPanelController::dwell(Self self, Scheduler& scheduler) {
  co_await sleepFor(scheduler, hoverDwell);
  // After 0.15 s the phase, the tray and the pointer are checked again; the pointer must still be
  // within the zone plus 4 points.
  if (isCancelled() || !self) co_return;
  if (self->model_.phase().kind() != Kind::idle || !self->trayHasEntries()) co_return;
  if (!contains(grown(self->geometry_.zone(), 4), self->services_.pointer.location())) co_return;
  self->applyFrame(self->geometry_.earsFrame());
  self->panel_->orderFront();
  self->model_.setPhase(NotchPhase::peek());
  // With minimum 0 the peek closes 0.18 s after the pointer leaves the ears.
  self->watchPointer(0);
}

bool NotchPanelController::mouseDown() {
  // true means the press was consumed: idle or peek with tray entries opens the tray, collecting
  // opens the pile, anything else lets the press go on.
  switch (model_.phase().kind()) {
    case Kind::idle:
    case Kind::peek:
      if (!trayHasEntries()) return false;
      hoverDelay_.cancel();
      openTray(0);
      return true;
    case Kind::collecting:
      showPile(0);
      return true;
    default:
      return false;
  }
}

void NotchPanelController::offerChosen(NotchModel::OfferChoice choice) {
  switch (choice) {
    case NotchModel::OfferChoice::redact:
      redactOffer();
      break;
    case NotchModel::OfferChoice::takeMore:
      takeMore();
      break;
    case NotchModel::OfferChoice::dismiss:
      collapse();
      break;
  }
}

void NotchPanelController::withOfferItem(
    std::function<void(NotchPanelController&, Pile::Item)> use) {
  // The offer's pointer watch stops first, so the card cannot close during the clipboard save.
  pointerWatch_.cancel();
  // The offer is read from the current phase; redactOffer and takeMore check for the offer phase
  // before calling.
  const ScreenshotOffer offer = *model_.phase().screenshotOffer();
  if (offer.isFile()) {
    use(*this, newItem(offer.path(), true, false));
    return;
  }
  const Self self(this);
  // A failed save shows the screenshot failure card for failureCardDuration, 3.2 s, then
  // collapses.
  const auto failed = [self](std::exception_ptr error) {
    self->model_.setPhase(NotchPhase::failed(ShellTexts::screenshotFailureTitle(), describe(error)));
    self->scheduleCollapse(failureCardDuration);
  };
  pending_.cancel();
  // A save that throws while starting takes the same failure path as one that fails on the worker.
  try {
    pending_ = ClipboardScreenshot::saveOnWorker(
        services_.clipboard, offer.changeCount(), services_.pool, this,
        [self, use](std::filesystem::path file) { use(*self, newItem(std::move(file), true, true)); },
        failed);
  } catch (...) {
    failed(std::current_exception());
  }
}

void NotchPanelController::redactOffer() {
  if (model_.phase().kind() != Kind::offer) return;
  // The offered screenshot becomes a batch of one, not from the pile, so abandoning it returns
  // nothing to the pile.
  withOfferItem([](NotchPanelController& zone, Pile::Item item) {
    zone.startBatch({std::move(item)}, false, {});
  });
}

void NotchPanelController::takeMore() {
  if (model_.phase().kind() != Kind::offer) return;
  // The screenshot goes on the pile and the pile card shows for at least 2 s.
  withOfferItem([](NotchPanelController& zone, Pile::Item item) {
    zone.services_.pile.add(std::move(item));
    zone.log_.log("Collecting screenshots");
    zone.showPile(pileShowDuration);
  });
}

void NotchPanelController::pileChosen(bool redactPile) {
  if (redactPile) {
    // takeAll empties the pile, and fromPile true lets an abandoned batch put its items back.
    startBatch(services_.pile.takeAll(), true, {});
    return;
  }
  log_.log("Pile discarded");
  services_.pile.discard();
  collapse();
}

}  // namespace velquin

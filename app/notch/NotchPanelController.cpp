// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/notch/NotchPanelController.h"

#include <algorithm>
#include <numeric>

#include "app/core/ClipboardScreenshot.h"
#include "app/core/LogCategories.h"
#include "app/core/PrivateFolders.h"
#include "app/core/ShellTexts.h"
#include "app/notch/DesignCoordinates.h"
#include "app/notch/ErrorDescription.h"
#include "app/notch/PanelInputRegion.h"
#include "app/review/ReviewModel.h"
#include "app/tray/Tray.h"
#include "library/documents/DropSorting.h"

namespace velquin {
namespace {

using Kind = NotchPhase::Kind;

// Poll instants add up 80 ms steps; a deadline counts as reached within this slack.
constexpr double kClockSlack = 1e-6;

ScreenRect grown(const ScreenRect& rect, double by) {
  return {rect.x - by, rect.y - by, rect.width + 2 * by, rect.height + 2 * by};
}

bool contains(const ScreenRect& rect, const ScreenPoint& point) {
  return point.x >= rect.minX() && point.x <= rect.maxX() && point.y >= rect.minY() &&
         point.y <= rect.maxY();
}

QString fileName(const std::filesystem::path& path) {
  return QString::fromStdString(path.filename().string());
}

std::int64_t findingCount(const std::vector<AnalyzedDocument>& documents) {
  std::int64_t count = 0;
  for (const AnalyzedDocument& document : documents)
    count += static_cast<std::int64_t>(document.allFindings().size());
  return count;
}

Pile::Item newItem(std::filesystem::path url, bool isScreenshot, bool fromClipboard) {
  return Pile::Item{Uuid::random(), std::move(url), isScreenshot, fromClipboard};
}

}  // namespace

NotchPanelController::NotchPanelController(const NotchGeometry& geometry,
                                           const PanelFactory& makePanel, ZoneServices services)
    : services_(services),
      geometry_(geometry),
      model_(geometry),
      panel_(makePanel(model_)),
      frame_(geometry.zone()),
      log_(lcNotch()) {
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
  settle();
  log_.log("Zone ready: %{public}s %{public}s",
           isPill() ? QStringLiteral("virtualPill") : QStringLiteral("hardware"),
           DesignCoordinates::rectText(geometry_.zone()));
}

NotchPanelController::~NotchPanelController() = default;

// MARK: frames

ScreenRect NotchPanelController::panelFrame(const NotchPhase& phase) const {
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

void NotchPanelController::applyFrame(const ScreenRect& frame) {
  frame_ = frame;
  panel_->applyFrame(frame, CatcherShape{geometry_.catcherFrame(frame),
                                         geometry_.catcherCornerRadius(),
                                         isPill() ? CatcherShape::Corners::all
                                                  : CatcherShape::Corners::bottom});
}

void NotchPanelController::present(const ScreenRect& frame) {
  applyFrame(frame);
  if (isPill()) panel_->setCatcherOpacity(1);
  panel_->orderFront();
}

void NotchPanelController::applyFrameLater(const ScreenRect& frame, double delay) {
  frameLater(Self(this), services_.scheduler, frame, delay);
}

Task NotchPanelController::frameLater(Self self, Scheduler& scheduler, ScreenRect frame,
                                      double delay) {
  co_await sleepFor(scheduler, delay);
  if (self && self->panelFrame(self->model_.phase()) == frame) self->applyFrame(frame);
}

// MARK: resting

bool NotchPanelController::trayHasEntries() const {
  return !services_.tray.list().entries().empty();
}

NotchPhase NotchPanelController::restingPhase() const {
  if (!services_.pile.items().empty()) return NotchPhase::collecting();
  if (isPill() && fileDragActive_) return NotchPhase::armed();
  return NotchPhase::idle();
}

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
  if (isPill()) {
    panel_->setCatcherOpacity(0.02);
    if (!trayHasEntries()) {
      panel_->orderOut();
      return;
    }
  }
  panel_->orderFront();
}

void NotchPanelController::collapse() {
  pending_.cancel();
  hoverDelay_.cancel();
  pointerWatch_.cancel();
  model_.setDraggingOut(false);
  model_.setRecoil(false);
  finishBatch(true);
  model_.setPhase(restingPhase());
  pending_ = delayedSettle(Self(this), services_.scheduler);
}

Task NotchPanelController::delayedSettle(Self self, Scheduler& scheduler) {
  co_await sleepFor(scheduler, collapseDuration);
  if (!self || isCancelled()) co_return;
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

void NotchPanelController::scheduleCollapse(std::optional<double> delay) {
  pending_.cancel();
  pending_ = timedCollapse(Self(this), services_.scheduler, delay.value_or(resultDuration));
}

Task NotchPanelController::timedCollapse(Self self, Scheduler& scheduler, double delay) {
  co_await sleepFor(scheduler, delay);
  if (self && !isCancelled()) self->collapse();
}

// MARK: pointer watch

void NotchPanelController::watchPointer(double minimum) {
  pointerWatch_.cancel();
  const NotchPhase watched = model_.phase();
  pointerWatch_ = watchLoop(Self(this), services_.scheduler, watched,
                            PanelInputRegion::contentSize(geometry_, watched), services_.scheduler.now() + minimum);
}

Task NotchPanelController::watchLoop(Self self, Scheduler& scheduler, NotchPhase watched,
                                     ScreenSize size, double deadline) {
  double lastInside = scheduler.now();
  for (;;) {
    if (!isCancelled()) co_await sleepFor(scheduler, pointerPoll);
    if (!self || isCancelled() || self->model_.phase() != watched) co_return;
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

// MARK: batches

QString NotchPanelController::title(const std::vector<Pile::Item>& items) const {
  if (items.size() == 1) return fileName(items.front().url);
  const bool screenshots = std::all_of(items.begin(), items.end(),
                                       [](const Pile::Item& item) { return item.isScreenshot; });
  return Pile::countLabel(static_cast<std::int64_t>(items.size()), screenshots);
}

void NotchPanelController::startBatch(std::vector<Pile::Item> items, bool fromPile,
                                      std::vector<QString> leftOut) {
  if (items.empty() || !analyze) {
    collapse();
    return;
  }
  batch_ = Batch{items, fromPile, false, {}};
  pending_.cancel();
  hoverDelay_.cancel();
  pointerWatch_.cancel();
  present(geometry_.expandedFrame());
  const QString batchTitle = title(items);
  model_.setPhase(NotchPhase::working(batchTitle, ShellTexts::readingNote(0, 1)));
  pending_ = analyzeBatch(Self(this), services_.scheduler, std::move(items), batchTitle, analyze,
                          std::move(leftOut));
}

void NotchPanelController::finishBatch(bool restoringPile) {
  if (!batch_) return;
  Batch batch = std::move(*batch_);
  batch_.reset();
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

// MARK: cards and tray

void NotchPanelController::showPile(double minimum) {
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

void NotchPanelController::openTray(double minimum) {
  pending_.cancel();
  services_.tray.refreshMissing();
  present(geometry_.trayFrame());
  model_.setSpitEntry(std::nullopt);
  model_.setPhase(NotchPhase::tray());
  watchPointer(minimum);
}

// MARK: entry points

void NotchPanelController::setFileDragActive(bool active) {
  fileDragActive_ = active;
  if (!isPill()) return;
  const Kind kind = model_.phase().kind();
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
  if (geometry == geometry_) return;
  geometry_ = geometry;
  model_.setGeometry(geometry);
  applyFrame(panelFrame(model_.phase()));
  const Kind kind = model_.phase().kind();
  if (kind == Kind::idle || kind == Kind::collecting) settle();
  log_.log("Zone moved: %{public}s", DesignCoordinates::rectText(geometry_.zone()));
}

// MARK: gestures

bool NotchPanelController::shouldAcceptDrop() const { return !model_.phase().refusesDrop(); }

void NotchPanelController::dragEntered() {
  log_.log("Drag entered the zone");
  pending_.cancel();
  hoverDelay_.cancel();
  pointerWatch_.cancel();
  if (model_.phase().kind() == Kind::tray)
    applyFrameLater(geometry_.expandedFrame(), collapseDuration);
  else
    applyFrame(geometry_.expandedFrame());
  if (isPill()) panel_->setCatcherOpacity(1);
  panel_->orderFront();
  model_.setPhase(NotchPhase::hovering());
}

void NotchPanelController::dragExited() {
  if (model_.phase().kind() != Kind::hovering) return;
  log_.log("Drag left the zone");
  collapse();
}

bool NotchPanelController::drop(const QList<QUrl>& urls) {
  const DropSorting sorted = DropSorting::sort(urls);
  log_.log("Drop: %{public}ld accepted, %{public}ld not supported", sorted.accepted.size(),
           sorted.rejected.size());
  if (sorted.accepted.isEmpty()) {
    model_.incrementRejections();
    model_.setPhase(NotchPhase::rejected());
    scheduleCollapse();
    return false;
  }
  std::vector<std::filesystem::path> files;
  for (const QUrl& url : sorted.accepted) files.emplace_back(url.toLocalFile().toStdString());
  if (onAccept) onAccept(files);
  std::vector<Pile::Item> items;
  for (const std::filesystem::path& file : files) items.push_back(newItem(file, false, false));
  if (!services_.pile.items().empty()) {
    for (const Pile::Item& item : items) services_.pile.add(item);
    showPile(pileShowDuration);
    return true;
  }
  std::vector<QString> leftOut;
  for (const QUrl& url : sorted.rejected)
    leftOut.push_back(ShellTexts::notSupportedLeftOut(url.fileName()));
  startBatch(std::move(items), false, std::move(leftOut));
  return true;
}

void NotchPanelController::hoverChanged(bool inside) {
  hoverDelay_.cancel();
  if (!inside) return;
  if (model_.phase().kind() != Kind::idle || !trayHasEntries()) return;
  hoverDelay_ = dwell(Self(this), services_.scheduler);
}

Task NotchPanelController::dwell(Self self, Scheduler& scheduler) {
  co_await sleepFor(scheduler, hoverDwell);
  if (isCancelled() || !self) co_return;
  if (self->model_.phase().kind() != Kind::idle || !self->trayHasEntries()) co_return;
  if (!contains(grown(self->geometry_.zone(), 4), self->services_.pointer.location())) co_return;
  self->applyFrame(self->geometry_.earsFrame());
  self->panel_->orderFront();
  self->model_.setPhase(NotchPhase::peek());
  self->watchPointer(0);
}

bool NotchPanelController::mouseDown() {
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

std::optional<Pile::Item> NotchPanelController::makeOfferItem() {
  pointerWatch_.cancel();
  const ScreenshotOffer offer = *model_.phase().screenshotOffer();
  if (offer.isFile()) return newItem(offer.path(), true, false);
  try {
    return newItem(ClipboardScreenshot::save(services_.clipboard, offer.changeCount()), true, true);
  } catch (...) {
    model_.setPhase(
        NotchPhase::failed(ShellTexts::screenshotFailureTitle(), describe(std::current_exception())));
    scheduleCollapse(failureCardDuration);
    return std::nullopt;
  }
}

void NotchPanelController::redactOffer() {
  if (model_.phase().kind() != Kind::offer) return;
  std::optional<Pile::Item> item = makeOfferItem();
  if (item) startBatch({*item}, false, {});
}

void NotchPanelController::takeMore() {
  if (model_.phase().kind() != Kind::offer) return;
  std::optional<Pile::Item> item = makeOfferItem();
  if (!item) return;
  services_.pile.add(*item);
  log_.log("Collecting screenshots");
  showPile(pileShowDuration);
}

void NotchPanelController::pileChosen(bool redactPile) {
  if (redactPile) {
    startBatch(services_.pile.takeAll(), true, {});
    return;
  }
  log_.log("Pile discarded");
  services_.pile.discard();
  collapse();
}

// MARK: analysis and review

Task NotchPanelController::analyzeBatch(Self self, Scheduler& scheduler,
                                        std::vector<Pile::Item> items, QString title,
                                        AnalyzeFn analyze, std::vector<QString> leftOut) {
  const auto count = static_cast<std::int64_t>(items.size());
  std::vector<AnalyzedDocument> documents;
  std::vector<Pile::Item> sources;  // the item each document was read from
  std::vector<std::pair<QString, QString>> failures;  // file name, reason
  for (std::int64_t index = 0; index < count; ++index) {
    const Pile::Item& item = items[static_cast<std::size_t>(index)];
    if (self) self->model_.setPhase(NotchPhase::working(title, ShellTexts::readingNote(index, count)));
    ProgressFn progress = [self, title, index, count](const QString& text) {
      if (self) self->showProgress(text, index, count, title);
    };
    // Awaiters are named: GCC 12 destroys a temporary awaiter's members twice.
    auto reading = whenCalledBack<AnalysisResult>([&](std::function<void(AnalysisResult)> done) {
      analyze(item.url, progress, std::move(done));
    });
    AnalysisResult result = co_await reading;
    if (result.document) {
      documents.push_back(std::move(*result.document));
      sources.push_back(item);
    } else {
      failures.emplace_back(fileName(item.url), describe(result.error));
    }
    if (isCancelled()) co_return;
  }
  if (!self || isCancelled()) co_return;
  if (documents.empty()) {
    self->model_.setPhase(
        NotchPhase::failed(title, ShellTexts::allFilesFailed(count, failures.front().second)));
    self->scheduleCollapse(failureCardDuration);
    co_return;
  }
  self->log_.log("Analysis: %{public}ld findings in %{public}ld file(s)", findingCount(documents),
                 documents.size());
  for (const auto& [name, reason] : failures)
    leftOut.push_back(ShellTexts::failedLeftOut(name, reason));
  self->showReview(std::move(documents), std::move(sources), title, std::move(leftOut));
  (void)scheduler;
}

void NotchPanelController::showProgress(const QString& text, std::int64_t index,
                                        std::int64_t count, const QString& title) {
  if (model_.phase().kind() != Kind::working) return;
  model_.setPhase(NotchPhase::working(title, ShellTexts::progressNote(index, count, text)));
}

void NotchPanelController::showReview(std::vector<AnalyzedDocument> documents,
                                      std::vector<Pile::Item> sources, const QString& title,
                                      std::vector<QString> leftOut) {
  auto review = std::make_shared<ReviewModel>(documents, title, std::move(leftOut));
  const ReviewModel* shown = review.get();
  Self self(this);
  // A review fading out can still take a click: its answers count only while it is
  // the review on show.
  auto onShow = [self, shown] {
    return self && self->model_.phase().kind() == Kind::review &&
           self->model_.review().get() == shown;
  };
  review->onCancel = [self, onShow] {
    if (!onShow()) return;
    self->log_.log("Review cancelled");
    self->collapse();
  };
  review->onRedact = [self, onShow, documents, sources,
                      title](const std::vector<std::vector<Finding>>& selections) {
    if (!onShow()) return;
    self->startRedaction(selections, documents, sources, title);
  };
  model_.setReview(std::move(review));
  applyFrame(geometry_.reviewFrame());
  model_.setPhase(NotchPhase::review());
}

// MARK: redaction

void NotchPanelController::startRedaction(const std::vector<std::vector<Finding>>& selections,
                                          std::vector<AnalyzedDocument> documents,
                                          std::vector<Pile::Item> sources, const QString& title) {
  std::int64_t chosen = 0;
  for (const std::vector<Finding>& selection : selections)
    chosen += static_cast<std::int64_t>(selection.size());
  log_.log("Redact: %{public}ld of %{public}ld findings in %{public}ld file(s)", chosen,
           findingCount(documents), documents.size());
  model_.setPhase(NotchPhase::working(title, ShellTexts::redactingNote(0, 1)));
  applyFrameLater(geometry_.expandedFrame(), collapseDuration);
  pending_.cancel();
  pending_ = redactBatch(Self(this), services_.scheduler, std::move(documents), selections,
                         std::move(sources), title);
}

Task NotchPanelController::redactBatch(Self self, Scheduler& scheduler,
                                       std::vector<AnalyzedDocument> documents,
                                       std::vector<std::vector<Finding>> selections,
                                       std::vector<Pile::Item> sources, QString title) {
  const auto count = static_cast<std::int64_t>(documents.size());
  std::vector<Uuid> ids;
  std::vector<QString> notes;
  if (self && self->batch_) self->batch_->redactionStarted = true;
  for (std::int64_t index = 0; index < count; ++index) {
    if (!self) co_return;
    const auto at = static_cast<std::size_t>(index);
    RedactFn redact = self->redact;
    if (count > 1)
      self->model_.setPhase(NotchPhase::working(title, ShellTexts::redactingNote(index, count)));
    auto writing =
        whenCalledBack<RedactionOutcome>([&](std::function<void(RedactionOutcome)> done) {
          if (!redact) {
            done(RedactionOutcome{std::nullopt, ShellTexts::shuttingDown()});
            return;
          }
          redact(documents[at], at < selections.size() ? selections[at] : std::vector<Finding>{},
                 std::move(done));
        });
    RedactionOutcome outcome = co_await writing;
    if (outcome.entryID && self && self->batch_) self->batch_->copied.insert(sources[at].id);
    if (isCancelled()) co_return;
    if (outcome.entryID)
      ids.push_back(*outcome.entryID);
    else
      notes.push_back(outcome.note);
  }
  if (!self || isCancelled()) co_return;
  if (ids.empty()) {
    self->model_.setPhase(NotchPhase::failed(
        title, ShellTexts::noCopyWritten(notes.empty() ? std::nullopt
                                                       : std::optional<QString>(notes.front()))));
    self->scheduleCollapse(failureCardDuration);
    co_return;
  }
  if (!notes.empty()) {
    self->model_.setPhase(NotchPhase::failed(
        ShellTexts::partialFailureTitle(static_cast<std::int64_t>(notes.size()), count),
        notes.front()));
    co_await sleepFor(scheduler, partialFailureDuration);
    if (!self || isCancelled()) co_return;
  }
  // The tray sequence takes the slot of this task, so a collapse cancels it too.
  self->pending_ = spit(self, scheduler, std::move(ids), title);
}

// MARK: copies into the tray

Task NotchPanelController::spit(Self self, Scheduler& scheduler, std::vector<Uuid> ids,
                                QString title) {
  if (ids.empty() || !self) co_return;
  const auto count = static_cast<std::int64_t>(ids.size());
  const bool reduceMotion = self->services_.motion.reduceMotion();
  Tray& tray = self->services_.tray;
  tray.group(ids);
  tray.select(ids.front());
  tray.refreshMissing();
  if (!reduceMotion) {
    self->model_.setRecoil(true);
    co_await sleepFor(scheduler, firstRecoil);
    if (!self || isCancelled()) co_return;
  }
  self->applyFrame(self->geometry_.trayFrame());
  if (self->isPill()) self->panel_->setCatcherOpacity(1);
  self->model_.setSpitEntry(ids.front());
  self->model_.setPhase(NotchPhase::tray());
  self->model_.setRecoil(false);
  self->log_.log("Spat %{public}ld copies into the tray", count);

  std::vector<TrayEntry> entries;
  for (const Uuid& id : ids) {
    const std::vector<TrayEntry>& listed = tray.list().entries();
    auto found = std::find_if(listed.begin(), listed.end(),
                              [&](const TrayEntry& entry) { return entry.id == id; });
    if (found != listed.end()) entries.push_back(*found);
  }
  const bool fromClipboard =
      self->batch_ && std::any_of(self->batch_->items.begin(), self->batch_->items.end(),
                                  [](const Pile::Item& item) { return item.fromClipboard; });
  if (fromClipboard) {
    std::vector<std::filesystem::path> copies;
    for (const TrayEntry& entry : entries) copies.push_back(entry.redacted);
    ClipboardScreenshot::copy(self->services_.clipboard, copies);
    self->log_.log("Put the redacted copies on the clipboard");
  }
  self->finishBatch(false);
  if (self->onRedacted) self->onRedacted(entries, title);
  self->watchPointer(spitShowDuration + spitInterval * static_cast<double>(count - 1));

  const double interval = reduceMotion ? reducedMotionInterval : spitInterval;
  auto stopped = [&] {
    return !self || isCancelled() || self->model_.phase().kind() != Kind::tray;
  };
  for (std::size_t index = 1; index < ids.size(); ++index) {
    co_await sleepFor(scheduler, interval);
    if (stopped()) co_return;
    if (!reduceMotion) {
      self->model_.setRecoil(true);
      co_await sleepFor(scheduler, furtherRecoil);
      if (!self) co_return;
      self->model_.setRecoil(false);
      if (stopped()) co_return;
    }
    self->services_.tray.setSelectedID(ids[index]);
    self->model_.setSpitEntry(ids[index]);
  }
}

}  // namespace velquin

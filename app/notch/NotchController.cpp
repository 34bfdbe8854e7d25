// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/notch/NotchController.h"

#include <QPointer>

#include <set>

#include "app/core/ClipboardScreenshot.h"
#include "app/core/LogCategories.h"
#include "app/core/ShellTexts.h"
#include "app/notch/ErrorDescription.h"
#include "app/tray/Tray.h"
#include "library/documents/AnalysisError.h"

namespace velquin {
namespace {

using Kind = NotchPhase::Kind;

bool mouseInRect(const ScreenPoint& point, const ScreenRect& rect) {
  // Example: for a frame from y 0 to 1080, a pointer at y 1080 counts and one at y 0 does not; x
  // at maxX is outside.
  return point.x >= rect.minX() && point.x < rect.maxX() && point.y > rect.minY() &&
         point.y <= rect.maxY();
}

}  // namespace

// Logs go to the screenshots category.
NotchController::NotchController(NotchServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), log_(lcScreenshots()) {}

NotchController::~NotchController() = default;

NotchGeometry NotchController::geometryOf(const ScreenInfo& screen) {
  // Example: a frame with y 0 and height 1080 and availableTop 1050 becomes 1050 high, so its top
  // sits at 1050. An availableTop equal to maxY, or outside the frame, leaves the frame whole.
  ScreenRect frame = screen.frame;
  if (screen.availableTop < frame.maxY() && screen.availableTop > frame.minY())
    frame.height = screen.availableTop - frame.y;
  return NotchGeometry(frame, 0, std::nullopt, std::nullopt);
}

void NotchController::start() {
  // Zones for the current displays are built before any change is listened for.
  rebuildZones();
  // Each stored closure holds this weakly, so it does nothing once the controller is destroyed.
  QPointer<NotchController> self(this);
  services_.screens.onChange = [self] {
    if (self) self->rebuildZones();
  };
  services_.dragWatching.onChange = [self](bool active) {
    if (self) self->fileDragChanged(active);
  };
  // Started only after onChange is set, so the first drag change already reaches the zones.
  services_.dragWatching.start();
  services_.zone.tray.onChange = [self] {
    if (self) self->trayChanged();
  };
  services_.zone.pile.onChange = [self] {
    if (self) self->pileChanged();
  };
}

void NotchController::stop() {
  // Stopped while the zones still exist, so each zone hears the drag end before it is torn down.
  services_.dragWatching.stop();
  services_.screens.onChange = {};
  for (auto& [id, zone] : zones_) tearDown(*zone);
  // Clearing the map destroys the zones that were torn down above.
  zones_.clear();
}

NotchPanelController* NotchController::zone(const QString& id) const {
  auto found = zones_.find(id);
  return found == zones_.end() ? nullptr : found->second.get();
}

void NotchController::rebuildZones() {
  std::set<QString> seen;
  for (const ScreenInfo& screen : services_.screens.screens()) {
    // A display without an id is skipped and not added to seen, so any zone stored under it would
    // be torn down below.
    if (screen.id.isEmpty()) continue;
    seen.insert(screen.id);
    const NotchGeometry geometry = geometryOf(screen);
    if (NotchPanelController* existing = zone(screen.id)) {
      // A known display keeps its zone and that zone's state; only the geometry changes.
      existing->update(geometry);
      continue;
    }
    auto made = std::make_unique<NotchPanelController>(geometry, services_.makePanel,
                                                       services_.zone);
    installForwarders(*made);
    zones_.emplace(screen.id, std::move(made));
  }
  // Second pass: zones whose display was not listed this time are torn down. erase() returns the
  // next iterator.
  for (auto it = zones_.begin(); it != zones_.end();) {
    if (seen.contains(it->first)) {
      ++it;
      continue;
    }
    tearDown(*it->second);
    it = zones_.erase(it);
  }
}

void NotchController::tearDown(NotchPanelController& zone) {
  // Pending work, the hover delay and the pointer watch are cancelled first. Then the batch
  // finishes, and the panel is hidden and closed.
  zone.pending().cancel();
  zone.hoverDelay().cancel();
  zone.pointerWatch().cancel();
  zone.finishBatch(true);
  zone.panel().orderOut();
  zone.panel().close();
}

void NotchController::installForwarders(NotchPanelController& zone) {
  QPointer<NotchController> self(this);
  // Each forwarder reads the controller's closure at call time, so a closure set after the zone
  // exists is still used.
  zone.onAccept = [self](const std::vector<std::filesystem::path>& files) {
    if (self && self->onAccept) self->onAccept(files);
  };
  zone.analyze = [self](const std::filesystem::path& file, ProgressFn progress,
                        std::function<void(AnalysisResult)> done) {
    if (self && self->analyze) {
      self->analyze(file, std::move(progress), std::move(done));
      return;
    }
    // With no controller or no closure, done is still called, with no document and the unreadable
    // error.
    done(AnalysisResult{std::nullopt, std::make_exception_ptr(AnalysisError::unreadable())});
  };
  zone.redact = [self](const AnalyzedDocument& document, const std::vector<Finding>& findings,
                       std::function<void(RedactionOutcome)> done) {
    if (self && self->redact) {
      self->redact(document, findings, std::move(done));
      return;
    }
    done(RedactionOutcome{std::nullopt, ShellTexts::shuttingDown()});
  };
  zone.onRedacted = [self](const std::vector<TrayEntry>& entries, const QString& title,
                            const QStringList& failures) {
    if (self && self->onRedacted) self->onRedacted(entries, title, failures);
  };
}

NotchPanelController* NotchController::zoneUnderMouse() const {
  const std::vector<ScreenInfo> screens = services_.screens.screens();
  // With no displays at all, there is no zone to offer on.
  if (screens.empty()) return nullptr;
  const ScreenPoint pointer = services_.zone.pointer.location();
  // The first listed display is the fallback when no frame holds the pointer.
  const ScreenInfo* chosen = &screens.front();
  for (const ScreenInfo& screen : screens) {
    if (mouseInRect(pointer, screen.frame)) {
      chosen = &screen;
      break;
    }
  }
  // A display without an id has no zone, so the result is null.
  return chosen->id.isEmpty() ? nullptr : zone(chosen->id);
}

void NotchController::offerScreenshot(const ScreenshotOffer& offer) {
  NotchPanelController* target = zoneUnderMouse();
  if (!target) return;
  // An empty pile means the screenshot is offered on the zone; otherwise it joins the pile.
  if (services_.zone.pile.items().empty()) {
    target->offer(offer);
    return;
  }
  if (!offer.isClipboard()) {
    // A file screenshot joins at once. The clipboard case differs in its last flag and joins only
    // after its save.
    joinPile(Pile::Item{Uuid::random(), offer.path(), true, false}, target);
    return;
  }
  const auto failed = [this](std::exception_ptr error) {
    log_.error("Couldn't add the screenshot to the pile: %{public}s", describe(error));
  };
  try {
    ClipboardScreenshot::saveOnWorker(
        services_.zone.clipboard, offer.changeCount(), services_.zone.pool, this,
        [this, zone = QPointer(target)](std::filesystem::path file) {
          joinPile(Pile::Item{Uuid::random(), std::move(file), true, true}, zone);
        },
        failed);
  } catch (...) {
    // An exception thrown before the save is handed to the worker goes to the same handler, which
    // logs it.
    failed(std::current_exception());
  }
}

void NotchController::joinPile(const Pile::Item& item, NotchPanelController* target) {
  services_.zone.pile.add(item);
  log_.log("A screenshot joined the pile");
  if (!target) return;
  const Kind kind = target->model().phase().kind();
  // The item joins the pile in every phase; the pile is shown only from idle, collecting, pile or
  // peek.
  if (kind == Kind::idle || kind == Kind::collecting || kind == Kind::pile || kind == Kind::peek)
    target->showPile(NotchPanelController::pileShowDuration);
}

void NotchController::fileDragChanged(bool active) {
  for (auto& [id, zone] : zones_) zone->setFileDragActive(active);
}

void NotchController::trayChanged() {
  const bool empty = services_.zone.tray.list().entries().empty();
  for (auto& [id, zone] : zones_) {
    const Kind kind = zone->model().phase().kind();
    // Tray and peek zones collapse only once the tray is empty; idle zones settle. Zones in other
    // phases are left as they are.
    if (kind == Kind::tray || kind == Kind::peek) {
      if (empty) zone->collapse();
    } else if (kind == Kind::idle) {
      zone->settle();
    }
  }
}

void NotchController::pileChanged() {
  const bool empty = services_.zone.pile.items().empty();
  for (auto& [id, zone] : zones_) {
    const Kind kind = zone->model().phase().kind();
    // Example: a collecting zone settles when the pile empties; an idle or peek zone settles when
    // the pile gains items. Its hover delay and pointer watch are cancelled first.
    if ((kind == Kind::collecting && empty) ||
        ((kind == Kind::idle || kind == Kind::peek) && !empty)) {
      zone->hoverDelay().cancel();
      zone->pointerWatch().cancel();
      zone->settle();
    }
  }
}

}  // namespace velquin

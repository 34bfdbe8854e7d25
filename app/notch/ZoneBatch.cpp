// SPDX-License-Identifier: GPL-3.0-or-later
// The zone's batch: reading each file, the review, the redaction loop and the
// copies flying into the tray.
#include "app/notch/NotchPanelController.h"

#include <algorithm>

#include "app/core/ClipboardScreenshot.h"
#include "app/core/ShellTexts.h"
#include "app/notch/ErrorDescription.h"
#include "app/core/PathText.h"
#include "app/review/ReviewModel.h"
#include "app/tray/Tray.h"

namespace velquin {
namespace {

using Kind = NotchPhase::Kind;

// Counts every finding of every document in 64 bits, not only the chosen ones, so both the
// analysis log and the redaction log report the full total.
std::int64_t findingCount(const std::vector<AnalyzedDocument>& documents) {
  std::int64_t count = 0;
  for (const AnalyzedDocument& document : documents)
    count += static_cast<std::int64_t>(document.allFindings().size());
  return count;
}

}  // namespace

// Analysis and review.

Task NotchPanelController::analyzeBatch(Self self, std::vector<Pile::Item> items, QString title,
                                        AnalyzeFn analyze, std::vector<QString> leftOut) {
  // Reads the items one at a time, in order, waiting for each analysis before starting the next.
  // Each readable file appends its document and its item at the same index, so documents[i] and
  // sources[i] stay paired through the review and into the redaction loop.
  const auto count = static_cast<std::int64_t>(items.size());
  std::vector<AnalyzedDocument> documents;
  std::vector<Pile::Item> sources;  // the item each document was read from
  std::vector<std::pair<QString, QString>> failures;  // file name, reason
  for (std::int64_t index = 0; index < count; ++index) {
    const Pile::Item& item = items[static_cast<std::size_t>(index)];
    // The controller may be gone while the batch is suspended, so each use of self is guarded; the
    // phase names the file about to be read, such as the 2nd of 5.
    if (self) self->model_.setPhase(NotchPhase::working(title, ShellTexts::readingNote(index, count)));
    // The index and count are copied into the callback, so a page text is shown against the file
    // it came from; showProgress drops texts that arrive once the phase is no longer working.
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
      // An unreadable file does not stop the batch: its shown name and described reason are kept
      // for the left-out notes, and the loop moves on to the next item.
      failures.emplace_back(shownFileName(item.url), describe(result.error));
    }
    // Cancellation is checked after every answer, so a cancelled batch drops the documents already
    // read and never opens a review.
    if (isCancelled()) co_return;
  }
  if (!self || isCancelled()) co_return;
  // When every file failed, the failure card gives the total and only the first reason; for
  // example, three unreadable files show allFilesFailed(3, reason of the first).
  if (documents.empty()) {
    self->model_.setPhase(
        NotchPhase::failed(title, ShellTexts::allFilesFailed(count, failures.front().second)));
    self->scheduleCollapse(failureCardDuration);
    co_return;
  }
  const std::int64_t found = findingCount(documents);
  self->log_.log(found == 1 ? "Analysis: %{public}ld finding in %{public}ld file(s)"
                            : "Analysis: %{public}ld findings in %{public}ld file(s)",
                 found, documents.size());
  // Each unreadable file becomes a left-out note, appended after any notes the caller passed in,
  // so the review can list what it does not show.
  for (const auto& [name, reason] : failures)
    leftOut.push_back(ShellTexts::failedLeftOut(name, reason));
  // The review counts the files it shows, not those that could not be read.
  const QString shownTitle = failures.empty() ? title : self->title(sources);
  // The documents and sources move into the review, which holds them from here on.
  self->showReview(std::move(documents), std::move(sources), shownTitle, std::move(leftOut));
}

// Ignores texts that arrive after the phase has left working, such as a page text still queued
// when the review opens.
void NotchPanelController::showProgress(const QString& text, std::int64_t index,
                                        std::int64_t count, const QString& title) {
  if (model_.phase().kind() != Kind::working) return;
  model_.setPhase(NotchPhase::working(title, ShellTexts::progressNote(index, count, text)));
}

// Wraps the documents in a shared ReviewModel and remembers its raw address. The callbacks compare
// that address with the review currently in the model, so clicks on a review that was replaced or
// is fading out do nothing.
void NotchPanelController::showReview(std::vector<AnalyzedDocument> documents,
                                      std::vector<Pile::Item> sources, const QString& title,
                                      std::vector<QString> leftOut) {
  auto review = std::make_shared<ReviewModel>(std::move(documents), title, std::move(leftOut));
  // The callbacks hold only this raw pointer; holding the shared pointer inside the review's own
  // callbacks would keep the review alive through itself.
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
  // The review holds the one copy of the documents while it is shown.
  review->onRedact = [self, onShow, shown, sources,
                      title](const std::vector<std::vector<Finding>>& selections) {
    if (!onShow()) return;
    // onShow has just confirmed that shown is still the model's review, so the pointer is valid
    // here. startRedaction takes the documents by value, so the redaction keeps its own copy after
    // the review is dropped.
    self->startRedaction(selections, shown->documents(), sources, title);
  };
  model_.setReview(std::move(review));
  applyFrame(geometry_.reviewFrame());
  model_.setPhase(NotchPhase::review());
}

// Redaction.

void NotchPanelController::startRedaction(const std::vector<std::vector<Finding>>& selections,
                                          std::vector<AnalyzedDocument> documents,
                                          std::vector<Pile::Item> sources, const QString& title) {
  // Sums the chosen findings of every document for the log, e.g. "Redact: 3 of 7 findings in 2
  // file(s)".
  std::int64_t chosen = 0;
  for (const std::vector<Finding>& selection : selections)
    chosen += static_cast<std::int64_t>(selection.size());
  const std::int64_t found = findingCount(documents);
  log_.log(found == 1 ? "Redact: %{public}ld of %{public}ld finding in %{public}ld file(s)"
                      : "Redact: %{public}ld of %{public}ld findings in %{public}ld file(s)",
           chosen, found, documents.size());
  // Starts at redacting 0 of 1; redactBatch replaces this text for each document only when there
  // is more than one.
  model_.setPhase(NotchPhase::working(title, ShellTexts::redactingNote(0, 1)));
  dropReview();
  applyFrameLater(geometry_.expandedFrame(), collapseDuration);
  // Cancels whatever task still holds pending_ before the new batch takes that slot.
  pending_.cancel();
  pending_ = redactBatch(Self(this), services_.scheduler, std::move(documents), selections,
                         std::move(sources), title);
}

// Writes one copy per document, in order; selections[i] belongs to documents[i], and a document
// without a selection is redacted with no findings. Written copies collect their tray ids and
// failures collect their notes.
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
    // The closure is read afresh from self on every iteration; when it is empty, the document
    // fails with the shutting-down note instead.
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
    // The source is marked as copied before the cancellation check, so a copy that reached the
    // tray is recorded even if the batch was cancelled while it was being written.
    if (outcome.entryID && self && self->batch_) self->batch_->copied.insert(sources[at].id);
    if (isCancelled()) co_return;
    if (outcome.entryID)
      ids.push_back(*outcome.entryID);
    else
      notes.push_back(outcome.note);
  }
  if (!self || isCancelled()) co_return;
  const QStringList failures(notes.begin(), notes.end());
  // No copy was written: onRedacted receives no entries but every failure note, then the failure
  // card shows the first note, or none if there were no notes.
  if (ids.empty()) {
    if (self->onRedacted) self->onRedacted({}, title, failures);
    self->model_.setPhase(NotchPhase::failed(
        title, ShellTexts::noCopyWritten(notes.empty() ? std::nullopt
                                                       : std::optional<QString>(notes.front()))));
    self->scheduleCollapse(failureCardDuration);
    co_return;
  }
  // Some copies failed: a card titled from the two counts, e.g. partialFailureTitle(1, 3), shows
  // the first note for partialFailureDuration before the tray sequence begins.
  if (!notes.empty()) {
    self->model_.setPhase(NotchPhase::failed(
        ShellTexts::partialFailureTitle(static_cast<std::int64_t>(notes.size()), count),
        notes.front()));
    co_await sleepFor(scheduler, partialFailureDuration);
    if (!self || isCancelled()) co_return;
  }
  // The tray sequence takes the slot of this task, so a collapse cancels it too.
  self->pending_ = spit(self, scheduler, std::move(ids), title, failures);
}

// Copies into the tray.

Task NotchPanelController::spit(Self self, Scheduler& scheduler, std::vector<Uuid> ids,
                                QString title, QStringList failures) {
  if (ids.empty() || !self) co_return;
  const auto count = static_cast<std::int64_t>(ids.size());
  // Read once, so the whole sequence uses a single motion setting.
  const bool reduceMotion = self->services_.motion.reduceMotion();
  Tray& tray = self->services_.tray;
  // The batch's copies are grouped and the first one is selected before anything is shown.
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
  self->log_.log(count == 1 ? "Spat %{public}ld copy into the tray" : "Spat %{public}ld copies into the tray",
                 count);

  // The copies still listed go on the clipboard; the banner names every copy the
  // tray still knows, also those a batch larger than the tray pushed out of it.
  std::vector<TrayEntry> entries;
  std::vector<TrayEntry> written;
  // The tray list is read afresh for each id; a copy missing from the list is left off the
  // clipboard, but it still reaches the banner while tray.entry() knows it.
  for (const Uuid& id : ids) {
    const std::vector<TrayEntry>& listed = tray.list().entries();
    auto found = std::find_if(listed.begin(), listed.end(),
                              [&](const TrayEntry& entry) { return entry.id == id; });
    if (found != listed.end()) entries.push_back(*found);
    if (const std::optional<TrayEntry> known = tray.entry(id)) written.push_back(*known);
  }
  // The clipboard is written only when at least one item of the batch came from the clipboard.
  const bool fromClipboard =
      self->batch_ && std::any_of(self->batch_->items.begin(), self->batch_->items.end(),
                                  [](const Pile::Item& item) { return item.fromClipboard; });
  if (fromClipboard) {
    std::vector<std::filesystem::path> copies;
    for (const TrayEntry& entry : entries) copies.push_back(entry.redacted);
    ClipboardScreenshot::copy(self->services_.clipboard, copies,
                              ClipboardScreenshot::imageCopy(self->batch_->items, entries));
    self->log_.log("Put the redacted copies on the clipboard");
  }
  self->finishBatch(false);
  if (self->onRedacted) self->onRedacted(written, title, failures);
  // Covers the whole sequence: for 3 copies, spitShowDuration plus 2 spit intervals.
  self->watchPointer(spitShowDuration + spitInterval * static_cast<double>(count - 1));

  const double interval = reduceMotion ? reducedMotionInterval : spitInterval;
  // The sequence also ends when the phase leaves tray, for example when the panel collapses or
  // another batch begins.
  auto stopped = [&] {
    return !self || isCancelled() || self->model_.phase().kind() != Kind::tray;
  };
  // The first copy was shown above, so the loop starts at the second and waits one interval before
  // each.
  for (std::size_t index = 1; index < ids.size(); ++index) {
    co_await sleepFor(scheduler, interval);
    if (stopped()) co_return;
    if (!reduceMotion) {
      self->model_.setRecoil(true);
      co_await sleepFor(scheduler, furtherRecoil);
      // Recoil is cleared even when the batch was cancelled during the wait, so the panel is never
      // left recoiled; only a vanished controller skips this step.
      if (!self) co_return;
      self->model_.setRecoil(false);
      if (stopped()) co_return;
    }
    self->services_.tray.setSelectedID(ids[index]);
    self->model_.setSpitEntry(ids[index]);
  }
}

}  // namespace velquin

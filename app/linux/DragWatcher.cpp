// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/DragWatcher.h"

#include <algorithm>

#include "app/core/LogCategories.h"
#include "app/core/Logger.h"
#include "app/platform/FileUrls.h"

namespace velquin {
namespace {

bool offersFiles(const QStringList& types) {
  // Either type alone marks the drag as a file drag.
  return types.contains(QStringLiteral("text/uri-list")) ||
         types.contains(QStringLiteral("x-special/gnome-icon-list"));
}

bool isFileList(const QByteArray& uriList) {
  const QList<QUrl> urls = uriListURLs(uriList);
  // An empty list is not a file list, and one URL without a local path makes the whole list not
  // one.
  return !urls.isEmpty() &&
         std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return !localFilePath(url).empty(); });
}

}  // namespace

DragWatcher::DragWatcher(Scheduler& scheduler, DragEventSource& source, QObject* parent)
    : QObject(parent), scheduler_(scheduler), source_(source), baseline_(source.changeCount()) {}

DragWatcher::~DragWatcher() {
  confirm_.cancel();
  releasePoll_.cancel();
  if (watching_) source_.stop();
}

void DragWatcher::start() {
  if (watching_) return;
  watching_ = true;
  source_.start([this](const DragSelectionChange& change) { changed(change); });
}

void DragWatcher::stop() {
  if (watching_) source_.stop();
  watching_ = false;
  end();
}

void DragWatcher::changed(const DragSelectionChange& change) {
  if (active_ || change.ownWindow) return;
  // A count equal to the baseline means no owner change since the last end().
  if (source_.changeCount() == baseline_ || !source_.leftButtonHeld()) return;
  if (!change.types) {
    confirmWithoutList(typeListAttempts);
    return;
  }
  if (offersFiles(*change.types)) begin();
}

void DragWatcher::confirmWithoutList(int attemptsLeft) {
  confirm_.cancel();
  // The captured count makes a newer owner cancel this check. With 16 attempts at 0.12 s apart,
  // the checks span about 1.92 s.
  confirm_ = scheduler_.after(typeListGraceSeconds, this, [this, attemptsLeft, count = source_.changeCount()] {
    if (active_ || source_.changeCount() != count || !source_.leftButtonHeld()) return;
    const std::optional<QStringList> types = source_.ownerTypes();
    // With still no list, the owner is asked directly for its targets or its URI list.
    if (!types && ownerOffersFiles()) {
      begin();
      return;
    }
    if (!types) {
      if (attemptsLeft > 1) confirmWithoutList(attemptsLeft - 1);
      return;
    }
    if (offersFiles(*types)) begin();
  });
}

bool DragWatcher::ownerOffersFiles() const {
  if (const std::optional<QStringList> targets = source_.ownerTargets()) return offersFiles(*targets);
  const std::optional<QByteArray> uriList = source_.ownerUriList();
  return uriList && isFileList(*uriList);
}

void DragWatcher::begin() {
  setActive(true);
  releasePoll_.cancel();
  releasePoll_ = scheduler_.every(releasePollSeconds, this, [this] {
    if (!source_.leftButtonHeld()) end();
  });
}

void DragWatcher::end() {
  confirm_.cancel();
  releasePoll_.cancel();
  // The baseline is reset so that the selection left by the drag just ended does not start a new
  // one.
  baseline_ = source_.changeCount();
  setActive(false);
}

void DragWatcher::setActive(bool active) {
  // Repeated calls with the same state neither log nor call onChange.
  if (active == active_) return;
  active_ = active;
  Logger(lcDrag()).log("File drag %{public}s", active ? "started" : "ended");
  if (onChange) onChange(active);
}

}  // namespace velquin

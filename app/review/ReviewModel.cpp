// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/review/ReviewModel.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QThreadPool>

#include "app/review/ReviewTexts.h"
#include "library/analysis/PageWorkers.h"
#include "library/documents/QtFileName.h"

namespace velquin {

namespace {

// One list per document, in batch order: the shape BatchSelection is built from.
std::vector<std::vector<Finding>> findingsPerDocument(const std::vector<AnalyzedDocument>& documents) {
  std::vector<std::vector<Finding>> findings;
  findings.reserve(documents.size());
  for (const AnalyzedDocument& document : documents) findings.push_back(document.allFindings());
  return findings;
}

// A pool of `threads` that lives as long as the process. It is never destroyed:
// a destructor at exit would wait for a render that is still drawing.
QThreadPool& lastingPool(int threads) {
  auto* pool = new QThreadPool;
  pool->setMaxThreadCount(threads);
  return *pool;
}

// Page renders of every review share one thread of their own: at most one page
// is drawn at a time, so pages the user skipped through, or a review dropped for
// the next one, never add up in memory.
QThreadPool& pageThread() {
  // A function-local static: the pool is made on the first call and shared by every later one, and
  // its initialisation is thread-safe under the language rules.
  static QThreadPool& pool = lastingPool(1);
  return pool;
}

// Thumbnails of every review share one thread of low priority (a thread's
// priority, once lowered, cannot be raised again), so they give way to everything
// else the user waits for.
QThreadPool& thumbnailThread() {
  static QThreadPool& pool = lastingPool(1);
  return pool;
}

// The render's answer for the file at `url`, named to Qt by its bytes (a path
// that is not UTF-8 included), or nothing when it failed in any way.
std::optional<QImage> renderSafely(const ReviewModel::PageRenderFn& render, const std::filesystem::path& url,
                                   SupportedFileKind kind, int page, double pixels, const RenderStop& stop) {
  try {
    // The name object lives until the render returns, because the path it hands over is valid only
    // for the call.
    const QtFileName name(url);
    std::optional<QImage> image = render(name.text(), kind, page, pixels, stop);
    // A null image counts as failure, like a thrown exception, so callers get either nothing or a
    // non-null image.
    if (image && image->isNull()) image.reset();
    return image;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

ReviewModel::ReviewModel(std::vector<AnalyzedDocument> documents, std::optional<QString> title,
                         std::vector<QString> leftOut, PageRenderFn render, QObject* parent)
    : QObject(parent),
      documents_(std::move(documents)),
      leftOut_(std::move(leftOut)),
      selection_(findingsPerDocument(documents_)),
      render_(std::move(render)) {
  // The lambda holds the renderer by shared pointer, so a render on a worker thread keeps it alive
  // even after the model has gone.
  if (!render_) {
    pages_ = std::make_shared<ChildPageRenderer>();
    render_ = [pages = pages_](const QString& path, SupportedFileKind kind, int page, double pixels,
                               const RenderStop& stop) { return pages->thumbnail(path, kind, page, pixels, stop); };
  }
  // An empty batch without a title keeps an empty title.
  if (title) title_ = *title;
  else if (!documents_.empty()) title_ = ReviewTexts::fileName(documents_.front());
  // Starts on the first file that has findings, at the page of its first finding. Example: no
  // findings in file 0 and the first finding of file 1 on page 3 gives file 1, page 3. A batch
  // without findings stays at file 0, page 0.
  for (std::size_t file = 0; file < documents_.size(); ++file) {
    const std::vector<Finding> findings = documents_[file].allFindings();
    if (findings.empty()) continue;
    fileIndex_ = static_cast<int>(file);
    pageIndex_ = static_cast<int>(findings.front().pageIndex);
    break;
  }
}

// Members are destroyed in reverse order of declaration, so this runs once documents, images and
// the renderer are gone.
ReviewModel::FreedMemoryHandBack::~FreedMemoryHandBack() { PageWorkers::returnFreedMemory(); }

ReviewModel::~ReviewModel() {
  // Revoking first means no further delivery is queued to this object and renders not yet begun
  // are skipped. stopRenders() then tells those drawing to stop. Neither step waits.
  ticket_->revoke();
  stopRenders();
}

void ReviewModel::stopRenders() {
  // ended_ stops thumbnail renders, each left flag stops its page render, and end() ends the
  // render children.
  ended_->store(true);
  thumbnailsWanted_ = false;
  for (auto& [key, left] : pageRenders_) left->store(true);
  if (pages_) pages_->end();
}

template <typename Work>
void ReviewModel::startRender(QThreadPool& pool, Work work) {
  // Counted before the pool gets it, so waitUntilIdle() sees a render from the moment it is
  // queued. The task holds the ticket by shared pointer, so the ticket outlives the model.
  // finish() runs whether begin() refused, the work threw or it ended normally.
  ticket_->enqueue();
  pool.start([ticket = ticket_, work = std::move(work)]() mutable {
    try {
      if (ticket->begin()) work(*ticket);
    } catch (...) {
      // Nothing is delivered: the page keeps its placeholder.
    }
    ticket->finish();
  });
}

const AnalyzedPage& ReviewModel::currentPage() const {
  // Returned by reference when the page index lies outside the document, so callers never get a
  // dangling page.
  static const AnalyzedPage empty;
  const AnalyzedDocument& document = currentDocument();
  if (pageIndex_ < 0 || static_cast<std::size_t>(pageIndex_) >= document.pages.size()) return empty;
  return document.pages[static_cast<std::size_t>(pageIndex_)];
}

QString ReviewModel::headerTitle() const {
  return ReviewTexts::headerTitle(documents_, title_, selection_, static_cast<std::size_t>(fileIndex_));
}

QString ReviewModel::headerSubtitle() const {
  return ReviewTexts::headerSubtitle(documents_, static_cast<std::size_t>(fileIndex_));
}

QString ReviewModel::documentSummary(const AnalyzedDocument& document) const {
  return ReviewTexts::documentSummary(document);
}

QString ReviewModel::formatLabel(const AnalyzedDocument& document) const { return ReviewTexts::formatLabel(document); }

QString ReviewModel::pageNoun() const { return ReviewTexts::pageNoun(currentDocument()); }

std::optional<QString> ReviewModel::locationLabel(const BatchSelection::Item& item) const {
  return ReviewTexts::locationLabel(documents_, item);
}

std::int64_t ReviewModel::unlocatedCount() const { return ReviewTexts::unlocatedCount(documents_); }

void ReviewModel::toggleCategory(DetectionCategory category) {
  selection_.toggle(category);
  // Emitted on every toggle, since a toggle always counts as a change.
  emit selectionChanged();
}

void ReviewModel::toggleItem(int file, std::int64_t id) {
  selection_.toggle(BatchSelection::ItemID{file, id});
  emit selectionChanged();
}

void ReviewModel::toggleFinding(const Finding& finding) { toggleItem(fileIndex_, finding.id); }

void ReviewModel::toggleExpanded(DetectionCategory category) {
  // erase() returns 0 when the category was not expanded; it is then added instead.
  if (!expanded_.erase(category)) expanded_.insert(category);
  emit expandedChanged();
}

void ReviewModel::jumpToItem(const BatchSelection::Item& item) {
  assignIndices(static_cast<int>(item.file), static_cast<int>(item.finding.pageIndex));
}

void ReviewModel::setPage(int page) {
  const auto pages = static_cast<int>(currentDocument().pages.size());
  // Pages outside the current document are ignored.
  if (page < 0 || page >= pages) return;
  assignIndices(fileIndex_, page);
}

void ReviewModel::selectFile(int file) {
  // Choosing the file already on show is ignored, so its page is kept rather than reset.
  if (file < 0 || file >= static_cast<int>(documents_.size()) || file == fileIndex_) return;
  assignIndices(file, firstFindingPage(file));
}

int ReviewModel::firstFindingPage(int file) const {
  for (const AnalyzedPage& page : documents_[static_cast<std::size_t>(file)].pages) {
    // The page is taken from the finding's own pageIndex. A file without findings opens at 0.
    if (!page.findings.empty()) return static_cast<int>(page.findings.front().pageIndex);
  }
  return 0;
}

void ReviewModel::assignIndices(int file, int page) {
  // Both changes are judged before either index is written, and both indices are written before
  // any signal. Example: going from (0, 5) to (2, 0) emits fileIndexChanged then pageIndexChanged,
  // and a reader of either sees file 2 page 0.
  const bool fileChanged = file != fileIndex_;
  const bool pageChanged = page != pageIndex_;
  fileIndex_ = file;
  pageIndex_ = page;
  if (fileChanged || pageChanged) {
    // Marks the page now on show as just shown in the cache and tells the renders of every other
    // page to stop.
    pageImages_.touch(currentKey());
    leavePagesOtherThan(currentKey());
  }
  if (fileChanged) emit fileIndexChanged();
  if (pageChanged) emit pageIndexChanged();
}

void ReviewModel::redact() {
  // Either way out ends the review once. Renders are told to stop before onRedact runs, so the
  // redaction does not start beside them.
  if (finished_) return;
  finished_ = true;
  stopRenders();
  if (onRedact) onRedact(selection_.selectedFindings());
}

void ReviewModel::cancel() {
  if (finished_) return;
  finished_ = true;
  stopRenders();
  if (onCancel) onCancel();
}

void ReviewModel::loadCurrentPage() {
  const PageKey key = currentKey();
  // A cached page only counts as just shown.
  if (pageImages_.contains(key)) {
    pageImages_.touch(key);
    return;
  }
  const AnalyzedDocument& document = currentDocument();
  if (isTextBased(document.kind) || document.pages.empty() || finished_) return;
  // A render of this page not yet told to stop is reused. One whose flag is set is replaced by a
  // new render with a fresh flag. Example: going from page 3 to 4 and back to 3 flags the first
  // render of 3 on leaving, so coming back starts another.
  if (auto running = pageRenders_.find(key); running != pageRenders_.end() && !running->second->load()) return;
  auto left = std::make_shared<std::atomic<bool>>(false);
  pageRenders_[key] = left;
  startRender(pageThread(), [model = this, render = render_, url = document.url, kind = document.kind, key,
                             left](RenderTicket& ticket) {
    // The stop check reads the page's left flag and the ticket; both are referenced only for the
    // duration of this task.
    const RenderStop stop = [&ticket, &left] { return left->load() || ticket.isRevoked(); };
    // A render already stopped before it starts draws nothing, but the empty result is still
    // delivered so that finishPageRender() removes its entry.
    std::optional<QImage> image = stop() ? std::nullopt : renderSafely(render, url, kind, key.page, previewPixels, stop);
    // The model is captured as a raw pointer: the call is queued only while the ticket is not
    // revoked, and Qt drops a queued call together with its receiver.
    ticket.deliver([model, key, left, image = std::move(image)] { model->finishPageRender(key, left, image); });
  });
}

void ReviewModel::finishPageRender(const PageKey& key, const std::shared_ptr<std::atomic<bool>>& left,
                                   const std::optional<QImage>& image) {
  // The entry is removed only if it still holds this render's flag. A newer render of the same
  // page, started after this one was left, keeps its entry.
  if (auto running = pageRenders_.find(key); running != pageRenders_.end() && running->second == left) {
    pageRenders_.erase(running);
  }
  if (!image) return;
  // The page on show is passed as the one to keep. The image of a page the user has left is still
  // stored when its render finished. The keys dropped are not used here.
  pageImages_.insert(key, *image, currentKey());
  emit pageImagesChanged();
}

void ReviewModel::leavePagesOtherThan(const PageKey& key) {
  for (auto& [running, left] : pageRenders_) {
    // Only the page named by the key keeps its render.
    if (running != key) left->store(true);
  }
}

void ReviewModel::loadThumbnails() {
  if (finished_) return;
  thumbnailsWanted_ = true;
  // While a thumbnail is rendering, its delivery carries the chain on, so nothing new is started
  // here.
  if (!thumbnailRunning_) startThumbnailFrom(0);
}

void ReviewModel::stopThumbnails() { thumbnailsWanted_ = false; }

void ReviewModel::startThumbnailFrom(int first) {
  for (int file = first; file < static_cast<int>(documents_.size()); ++file) {
    const AnalyzedDocument& document = documents_[static_cast<std::size_t>(file)];
    // Files that already have a thumbnail, text-based files and files without pages are passed
    // over. One render is started and the loop returns; when no file is left, nothing starts.
    if (thumbnails_.count(file) != 0 || isTextBased(document.kind) || document.pages.empty()) continue;
    thumbnailRunning_ = true;
    startRender(thumbnailThread(), [model = this, render = render_, url = document.url,
                                    kind = document.kind, file, ended = ended_](RenderTicket& ticket) {
      // Lowers the nice value of the calling thread (this is Linux's per-thread setpriority) to
      // 10.
      setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
      const RenderStop stop = [&ticket, &ended] { return ended->load() || ticket.isRevoked(); };
      // A thumbnail is always the document's first page.
      std::optional<QImage> image = renderSafely(render, url, kind, 0, thumbnailPixels, stop);
      ticket.deliver([model, file, image = std::move(image)] { model->storeThumbnail(file, image); });
    });
    return;
  }
}

void ReviewModel::storeThumbnail(int file, const std::optional<QImage>& image) {
  // A failed thumbnail is not stored, so a later loadThumbnails() from file 0 tries it again. The
  // chain goes on from the next file only while thumbnails are still wanted.
  thumbnailRunning_ = false;
  if (image) {
    thumbnails_[file] = *image;
    emit thumbnailsChanged();
  }
  if (thumbnailsWanted_) startThumbnailFrom(file + 1);
}

void ReviewModel::waitForRenders() { ticket_->waitUntilIdle(); }

}  // namespace velquin

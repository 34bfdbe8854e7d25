// SPDX-License-Identifier: GPL-3.0-or-later
// The state behind one review: the analysed batch, the user's choice, the file and
// page on show, the rendered page images and thumbnails, and the two ways out.
//
// Lives on the main thread. Every observed property has one change signal, emitted
// only on a real change; a toggle, a stored image and a dropped image always count
// as one. selectFile and jumpToItem write both indices before any signal, so a
// reader never sees a page index of another file. Out-of-range pages and files are
// ignored.
//
// Page images are rendered at 1400 px on the reviews' own page thread, never on
// Qt's global pool (Qt draws scaled images there and the GUI thread waits for it),
// one page at a time, and kept within PageImageCache's budget (the page on show is
// never dropped; a dropped page renders again when it is shown again). A page has
// at most one render under way that the user has not left. Once the user leaves a
// page its render is told to stop (RenderStop): one not yet started never starts
// and one drawing ends where the PDF library next looks, giving its memory back;
// coming back renders it again. When the renderer gives nothing or fails in any
// way, nothing is stored and the page keeps its placeholder. Thumbnails (160 px)
// render one at a time in document order at low priority while the file strip
// asks for them. Text-based documents are never rendered. Destroying the model
// never waits: every render it started is told to stop, a render still running
// delivers into nothing and frees what it made when it ends, and one not yet
// started never starts (see RenderTicket).
//
// redact() and cancel() end the review: once either has run, both do nothing, and
// every render of the review is told to stop and no thumbnail starts, so that the
// redaction that follows never runs beside this review's renders.
//
// Without a render function of the caller's, PDF pages are drawn in render
// children of the review's own (ChildPageRenderer): a render that is stopped
// kills its child, and when the review ends (redact, cancel or destruction) every
// child of the review is killed, so none outlives it.
//
// Once everything the model holds is freed, its destruction hands the freed memory
// back to the system (PageWorkers::returnFreedMemory), so a large review leaves
// the program about as large as it was before.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/review/PageImageCache.h"
#include "app/review/PageKey.h"
#include "app/review/RenderTicket.h"
#include "library/detection/DetectionCategory.h"
#include "library/documents/AnalyzedDocument.h"
#include "library/documents/Finding.h"
#include "library/pdf/ChildPageRenderer.h"
#include "library/pdf/RenderLimits.h"
#include "library/review/BatchSelection.h"

class QThreadPool;

namespace velquin {

class ReviewModel : public QObject {
  Q_OBJECT

 public:
  // (file path, kind, page index, largest pixel size, stop) -> image, or nothing
  // when the page cannot be rendered or `stop` ended the render. The path is the
  // document's as Qt opens it (QtFileName), valid for the call. Called on worker
  // threads; may throw.
  using PageRenderFn =
      std::function<std::optional<QImage>(const QString&, SupportedFileKind, int, double, const RenderStop&)>;
  using RedactFn = std::function<void(const std::vector<std::vector<Finding>>&)>;

  static constexpr double previewPixels = 1400;
  static constexpr double thumbnailPixels = 160;

  // `documents` is the batch (at least one); an absent title becomes the first
  // document's file name. Without `render`, pages come from
  // ChildPageRenderer::thumbnail.
  ReviewModel(std::vector<AnalyzedDocument> documents, std::optional<QString> title,
              std::vector<QString> leftOut, PageRenderFn render = {}, QObject* parent = nullptr);
  ~ReviewModel() override;

  std::function<void()> onCancel;
  RedactFn onRedact;

  const std::vector<AnalyzedDocument>& documents() const { return documents_; }
  const QString& title() const { return title_; }
  const std::vector<QString>& leftOut() const { return leftOut_; }
  const BatchSelection& selection() const { return selection_; }
  const std::set<DetectionCategory>& expanded() const { return expanded_; }
  int fileIndex() const { return fileIndex_; }
  int pageIndex() const { return pageIndex_; }
  const PageImageCache& pageImages() const { return pageImages_; }
  const std::map<int, QImage>& thumbnails() const { return thumbnails_; }

  const AnalyzedDocument& currentDocument() const { return documents_[static_cast<std::size_t>(fileIndex_)]; }
  // The page on show; an empty page when the document has none.
  const AnalyzedPage& currentPage() const;
  PageKey currentKey() const { return {fileIndex_, pageIndex_}; }
  const QImage* currentPageImage() const { return pageImages_.find(currentKey()); }

  QString headerTitle() const;
  QString headerSubtitle() const;
  QString documentSummary(const AnalyzedDocument& document) const;
  QString formatLabel(const AnalyzedDocument& document) const;
  QString pageNoun() const;
  std::optional<QString> locationLabel(const BatchSelection::Item& item) const;
  std::int64_t unlocatedCount() const;

  void toggleCategory(DetectionCategory category);
  void toggleItem(int file, std::int64_t id);
  // A finding of the file on show.
  void toggleFinding(const Finding& finding);
  void toggleExpanded(DetectionCategory category);
  void jumpToItem(const BatchSelection::Item& item);
  void setPage(int page);
  void selectFile(int file);

  // Hands one list of chosen findings per document to onRedact, if set.
  void redact();
  // Runs onCancel, if set.
  void cancel();
  bool isFinished() const { return finished_; }

  void loadCurrentPage();
  void loadThumbnails();
  // Starts no further thumbnail; one already rendering is still stored.
  void stopThumbnails();
  // Blocks until none of this model's renders runs or waits to run; results still
  // arrive as queued calls.
  void waitForRenders();

 signals:
  void selectionChanged();
  void expandedChanged();
  void fileIndexChanged();
  void pageIndexChanged();
  void pageImagesChanged();
  void thumbnailsChanged();

 private:
  void assignIndices(int file, int page);
  void finishPageRender(const PageKey& key, const std::shared_ptr<std::atomic<bool>>& left,
                        const std::optional<QImage>& image);
  void leavePagesOtherThan(const PageKey& key);
  void stopRenders();
  void storeThumbnail(int file, const std::optional<QImage>& image);
  void startThumbnailFrom(int file);
  template <typename Work>
  void startRender(QThreadPool& pool, Work work);
  int firstFindingPage(int file) const;

  // Declared first, so that it ends last.
  struct FreedMemoryHandBack {
    FreedMemoryHandBack() = default;
    FreedMemoryHandBack(const FreedMemoryHandBack&) = delete;
    FreedMemoryHandBack& operator=(const FreedMemoryHandBack&) = delete;
    ~FreedMemoryHandBack();
  };
  FreedMemoryHandBack handBack_;
  std::vector<AnalyzedDocument> documents_;
  QString title_;
  std::vector<QString> leftOut_;
  BatchSelection selection_;
  std::set<DetectionCategory> expanded_;
  int fileIndex_ = 0;
  int pageIndex_ = 0;
  PageImageCache pageImages_;
  std::map<int, QImage> thumbnails_;
  // The review's render children, when the model draws its own pages.
  std::shared_ptr<ChildPageRenderer> pages_;
  PageRenderFn render_;
  // Page renders under way, each with the flag that tells it the user has left.
  std::map<PageKey, std::shared_ptr<std::atomic<bool>>> pageRenders_;
  bool finished_ = false;
  // Set once the review has ended: thumbnails under way stop.
  std::shared_ptr<std::atomic<bool>> ended_ = std::make_shared<std::atomic<bool>>(false);
  bool thumbnailsWanted_ = false;
  bool thumbnailRunning_ = false;
  std::shared_ptr<RenderTicket> ticket_ = std::make_shared<RenderTicket>(this);
};

}  // namespace velquin

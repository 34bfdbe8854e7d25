// SPDX-License-Identifier: GPL-3.0-or-later
// The review model: placement, navigation, change signals, the end of the review,
// page and thumbnail rendering, and the byte budget of page images.
#include <sys/resource.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "RenderProbe.h"
#include "ReviewFixtures.h"
#include "app/review/ReviewModel.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

using testing::document;
using testing::finding;
using testing::PageSpec;
using testing::RenderProbe;
using testing::settle;

// Page with count email findings, each at text offset 0; the n-th finding is boxed at y = 0.1·n.
PageSpec withEmails(int count) {
  PageSpec page;
  for (int index = 0; index < count; ++index) {
    page.findings.push_back(finding(DetectionCategory::email, QStringLiteral("p%1@mail.it").arg(index), 0,
                                    {{0.1, 0.1 * index, 0.3, 0.05}}));
  }
  return page;
}

// Every PDF lives under /review/, and render-call tests check that path.
AnalyzedDocument pdf(const QString& name, std::vector<PageSpec> pages) {
  return document("/review/" + name, SupportedFileKind::pdf, std::move(pages));
}

// Runs `open` after 10 s unless finish() came first, so that a GUI thread that
// waits for a held render fails the test instead of hanging it.
class Watchdog {
 public:
  // The thread waits on a future taken from done_ when the lambda is built. done_ and fired_ are
  // declared before thread_, so they already exist when the thread starts. Without a finish()
  // within 10 s, the thread sets fired_ and runs open on itself.
  explicit Watchdog(std::function<void()> open)
      : thread_([this, open = std::move(open), finished = done_.get_future()] {
          if (finished.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            fired_ = true;
            open();
          }
        }) {}
  // Joining here means a test that leaves early, for example through a failed ASSERT, never
  // destroys a joinable std::thread.
  ~Watchdog() { finish(); }

  // Stops the watchdog; whether it had to open the latch.
  bool finish() {
    // After the first join the thread is no longer joinable, so a second finish() skips set_value
    // and only reports fired_.
    if (thread_.joinable()) {
      done_.set_value();
      thread_.join();
    }
    return fired_;
  }

 private:
  std::promise<void> done_;
  // Atomic because the watchdog thread writes it while the test thread reads it.
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

// Records every change signal of one model so tests can count emissions per signal.
struct Spies {
  explicit Spies(ReviewModel& model)
      : selection(&model, &ReviewModel::selectionChanged),
        expanded(&model, &ReviewModel::expandedChanged),
        file(&model, &ReviewModel::fileIndexChanged),
        page(&model, &ReviewModel::pageIndexChanged),
        images(&model, &ReviewModel::pageImagesChanged),
        thumbnails(&model, &ReviewModel::thumbnailsChanged) {}
  QSignalSpy selection, expanded, file, page, images, thumbnails;
};

// The model opens on the first file that has a finding, at the page of that file's first finding.
// With no findings at all it opens at file 0, page 0. In every case all findings start ticked.
TEST(ReviewModel, OpensOnTheFirstFileWithAFindingAtItsPage) {
  struct Case {
    std::vector<AnalyzedDocument> documents;
    int file, page;
  };
  const std::vector<Case> cases = {
      {{pdf("a.pdf", {{}, {}}), pdf("b.pdf", {{}, withEmails(1), withEmails(2)})}, 1, 1},
      {{pdf("a.pdf", {{}, {}}), pdf("b.pdf", {{}})}, 0, 0},
      {{pdf("a.pdf", {{}, {}, withEmails(3)})}, 0, 2},
      {{pdf("a.pdf", {withEmails(1)}), pdf("b.pdf", {{}, withEmails(1)})}, 0, 0},
  };
  for (const Case& test : cases) {
    // A probe renderer is passed so that no real rendering happens.
    ReviewModel model(test.documents, std::nullopt, {}, RenderProbe::create()->function());
    EXPECT_EQ(model.fileIndex(), test.file);
    EXPECT_EQ(model.pageIndex(), test.page);
    EXPECT_EQ(model.selection().selectedCount(), model.selection().findingCount());
  }
}

TEST(ReviewModel, TitleDefaultsToTheFirstFileName) {
  const std::vector<AnalyzedDocument> two = {pdf("first.pdf", {withEmails(1)}), pdf("second.pdf", {withEmails(2)})};
  EXPECT_EQ(ReviewModel(two, std::nullopt, {}).title(), "first.pdf");
  // With several files the header adds the total count over all files, 1 + 2 = 3. A given title
  // replaces the first file's name. With a single file only its name is shown.
  EXPECT_EQ(ReviewModel(two, std::nullopt, {}).headerTitle(), "first.pdf · 3 items found");
  EXPECT_EQ(ReviewModel(two, QStringLiteral("Batch"), {}).headerTitle(), "Batch · 3 items found");
  EXPECT_EQ(ReviewModel({two[1]}, std::nullopt, {}).headerTitle(), "second.pdf");
}

TEST(ReviewModel, NavigationWritesBothIndicesBeforeSignalling) {
  ReviewModel model({pdf("a.pdf", {withEmails(1), {}, {}}), pdf("b.pdf", {{}, withEmails(1)}), pdf("c.pdf", {{}})},
                    std::nullopt, {}, RenderProbe::create()->function());
  Spies spies(model);
  std::vector<std::pair<int, int>> seen;
  // Reads both indices at the moment fileIndexChanged fires, which shows that the page index was
  // written before the signal.
  QObject::connect(&model, &ReviewModel::fileIndexChanged, [&] { seen.emplace_back(model.fileIndex(), model.pageIndex()); });

  model.setPage(2);
  EXPECT_EQ(model.pageIndex(), 2);
  // For a three-page file, -1 and 3 are out of range and ignored, and the second setPage(2)
  // changes nothing. Only one pageIndexChanged results.
  model.setPage(-1);
  model.setPage(3);
  model.setPage(2);
  EXPECT_EQ(spies.page.count(), 1);

  model.selectFile(1);  // its first finding lies on page 1
  EXPECT_EQ(std::make_pair(model.fileIndex(), model.pageIndex()), std::make_pair(1, 1));
  EXPECT_EQ(seen.back(), std::make_pair(1, 1));
  // Selecting the file already shown leaves its page alone; it does not jump back to its first
  // finding.
  model.selectFile(1);  // the file on show keeps its page
  model.setPage(0);
  model.selectFile(1);
  EXPECT_EQ(model.pageIndex(), 0);
  model.selectFile(2);  // no finding: page 0
  EXPECT_EQ(std::make_pair(model.fileIndex(), model.pageIndex()), std::make_pair(2, 0));
  // Both indices are out of range for three files and are ignored. fileIndexChanged has fired only
  // for the moves to 1 and to 2.
  model.selectFile(3);
  model.selectFile(-1);
  EXPECT_EQ(model.fileIndex(), 2);
  EXPECT_EQ(spies.file.count(), 2);

  // The first item of the first group is the finding on file 0, page 0. Jumping there changes the
  // file, and repeating the jump emits nothing.
  const BatchSelection::Item item = model.selection().groups().front().items.front();
  model.jumpToItem(item);  // file 0, page 0
  EXPECT_EQ(seen.back(), std::make_pair(0, 0));
  EXPECT_EQ(spies.file.count(), 3);
  model.jumpToItem(item);
  EXPECT_EQ(spies.file.count(), 3);
}

// Each toggle emits selectionChanged even when it unticks. toggleItem unticks (0,1) and
// toggleFinding unticks (0,0). toggleCategory, with 1 of 3 emails ticked, ticks all three. The two
// toggleExpanded calls each emit expandedChanged.
TEST(ReviewModel, TogglesAlwaysSignal) {
  ReviewModel model({pdf("a.pdf", {withEmails(2)}), pdf("b.pdf", {withEmails(1)})}, std::nullopt, {});
  Spies spies(model);
  model.toggleItem(0, 1);
  EXPECT_FALSE(model.selection().isSelected({0, 1}));
  model.toggleFinding(model.currentPage().findings[0]);
  EXPECT_FALSE(model.selection().isSelected({0, 0}));
  model.toggleCategory(DetectionCategory::email);
  EXPECT_EQ(model.selection().selectedCount(), 3);
  EXPECT_EQ(spies.selection.count(), 3);
  model.toggleExpanded(DetectionCategory::email);
  EXPECT_EQ(model.expanded(), (std::set<DetectionCategory>{DetectionCategory::email}));
  model.toggleExpanded(DetectionCategory::email);
  EXPECT_TRUE(model.expanded().empty());
  EXPECT_EQ(spies.expanded.count(), 2);
  EXPECT_EQ(spies.file.count() + spies.page.count() + spies.images.count(), 0);
}

// All findings start ticked, so toggleCategory unticks all of them. redact then hands three empty
// lists, one for each document, including b.pdf with no findings. The second redact and the cancel
// are ignored once the review has finished.
TEST(ReviewModel, RedactHandsOneListPerDocumentOnce) {
  ReviewModel model({pdf("a.pdf", {withEmails(2)}), pdf("b.pdf", {{}}), pdf("c.pdf", {withEmails(1)})},
                    std::nullopt, {});
  std::vector<std::vector<std::vector<Finding>>> handed;
  int cancelled = 0;
  model.onRedact = [&](const std::vector<std::vector<Finding>>& chosen) { handed.push_back(chosen); };
  model.onCancel = [&] { ++cancelled; };
  model.toggleCategory(DetectionCategory::email);  // nothing chosen
  model.redact();
  model.redact();
  model.cancel();
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].size(), 3u);
  for (const auto& list : handed[0]) EXPECT_TRUE(list.empty());
  EXPECT_EQ(cancelled, 0);
  EXPECT_TRUE(model.isFinished());
}

// Document a has three findings, two on page 0 and one on page 1. Unticking item 1 leaves findings
// 0 and 2, handed over in document order.
TEST(ReviewModel, RedactPassesChosenFindingsInOrder) {
  const auto a = pdf("a.pdf", {withEmails(2), withEmails(1)});
  ReviewModel model({a}, std::nullopt, {});
  std::vector<std::vector<Finding>> handed;
  model.onRedact = [&](const std::vector<std::vector<Finding>>& chosen) { handed = chosen; };
  model.toggleItem(0, 1);
  model.redact();
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0], (std::vector<Finding>{a.allFindings()[0], a.allFindings()[2]}));
}

// Without an onRedact callback, redact still ends the review.
TEST(ReviewModel, CancelRunsOnceAndWithoutCallbacksNothingHappens) {
  ReviewModel quiet({pdf("a.pdf", {withEmails(1)})}, std::nullopt, {});
  quiet.redact();
  EXPECT_TRUE(quiet.isFinished());

  ReviewModel model({pdf("a.pdf", {withEmails(1)})}, std::nullopt, {});
  int cancelled = 0;
  int redacted = 0;
  model.onCancel = [&] { ++cancelled; };
  model.onRedact = [&](const auto&) { ++redacted; };
  // Only the first cancel counts. After it, the review is finished, so the redact below hands
  // nothing.
  model.cancel();
  model.cancel();
  model.redact();
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(redacted, 0);
}

// A zero-page PDF shows an empty page. Loading the page or thumbnails never calls the renderer.
TEST(ReviewModel, DocumentWithoutPagesShowsAnEmptyPageAndNeverRenders) {
  auto probe = RenderProbe::create();
  ReviewModel model({pdf("empty.pdf", {})}, std::nullopt, {}, probe->function());
  EXPECT_TRUE(model.currentPage().text.isEmpty());
  EXPECT_TRUE(model.currentPage().findings.empty());
  model.setPage(0);
  model.loadCurrentPage();
  model.loadThumbnails();
  settle(model);
  EXPECT_EQ(probe->callCount(), 0);
}

// The gated probe holds the page-0 render while the model moves to page 2. The late answer is
// stored under {0, 0}, file and page, not under the page now shown, and page 2 stays without an
// image.
TEST(ReviewModel, RenderAnsweringAfterNavigationIsStoredUnderItsOwnPage) {
  auto probe = RenderProbe::create();
  probe->setGated(true);
  ReviewModel model({pdf("a.pdf", {withEmails(1), {}, {}})}, std::nullopt, {}, probe->function());
  Spies spies(model);
  model.loadCurrentPage();
  probe->waitUntilStarted();
  model.setPage(2);
  probe->release();
  settle(model);
  EXPECT_NE(model.pageImages().find({0, 0}), nullptr);
  EXPECT_EQ(model.currentPageImage(), nullptr);
  EXPECT_EQ(spies.images.count(), 1);
  const auto calls = probe->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].path, "/review/a.pdf");
  EXPECT_EQ(calls[0].page, 0);
  EXPECT_EQ(calls[0].pixels, 1400);
  // Page renders ask for 1400 pixels and run at the test process's own niceness.
  // getpriority(PRIO_PROCESS, 0) reads the calling process, unlike the thumbnail niceness of 10.
  EXPECT_EQ(calls[0].niceness, getpriority(PRIO_PROCESS, 0));
}

// A first page that gives no image, or whose render fails in any way, stores
// nothing and keeps its placeholder; the review goes on, and a return asks again.
TEST(ReviewModel, NoAnswerOrAFailedRenderStoresNothingAndARevisitAsksAgain) {
  using Answer = std::function<std::optional<QImage>()>;
  // Three ways the page-0 render can fail: no image, std::bad_alloc, or any other exception.
  const std::vector<std::pair<const char*, Answer>> firstPage = {
      {"no image", [] { return std::optional<QImage>(); }},
      {"out of memory", []() -> std::optional<QImage> { throw std::bad_alloc(); }},
      {"any exception", []() -> std::optional<QImage> { throw std::runtime_error("damaged"); }},
  };
  for (const auto& [name, answer] : firstPage) {
    auto probe = RenderProbe::create();
    // Every page other than 0 answers with a white 100×80 image.
    probe->answer = [answer = answer](const RenderProbe::Call& call) -> std::optional<QImage> {
      if (call.page == 0) return answer();
      QImage image(100, 80, QImage::Format_RGB32);
      image.fill(Qt::white);
      return image;
    };
    ReviewModel model({pdf("a.pdf", {withEmails(1), {}})}, std::nullopt, {}, probe->function());
    Spies spies(model);
    model.loadCurrentPage();
    settle(model);
    EXPECT_EQ(model.currentPageImage(), nullptr) << name;
    EXPECT_EQ(spies.images.count(), 0) << name;
    model.setPage(1);
    model.loadCurrentPage();
    settle(model);
    EXPECT_NE(model.currentPageImage(), nullptr) << name;
    model.setPage(0);
    model.loadCurrentPage();
    settle(model);
    // The failed page 0 was not remembered, so returning to it renders again: page 0, then page 1,
    // then page 0 gives 3 calls.
    EXPECT_EQ(probe->callCount(), 3) << name;
  }
}

// Ten pages turned while the first page's render is held: no call on the GUI
// thread waits for it, the held render is told to stop once its page is left,
// pages skipped before their render started are never drawn, and the page the
// user stops on is.
TEST(ReviewModel, PagesTurnedWhileARenderIsHeldNeverBlockAndLeftPagesStop) {
  // Gated holds each render until it is released. Stoppable lets a held render see a stop request.
  auto probe = RenderProbe::create();
  probe->setGated(true);
  probe->setStoppable(true);
  std::vector<PageSpec> pages(10);
  pages[0] = withEmails(1);
  ReviewModel model({pdf("a.pdf", pages)}, std::nullopt, {}, probe->function());
  model.loadCurrentPage();
  probe->waitUntilStarted();

  // If the loop below blocks for 10 s, the watchdog opens the gate and releases up to 16 renders.
  // The test then fails instead of hanging.
  Watchdog watchdog([&] {
    probe->setGated(false);
    probe->release(16);
  });
  for (int page = 1; page < 10; ++page) {
    model.setPage(page);
    model.loadCurrentPage();
    QCoreApplication::processEvents();
  }
  EXPECT_FALSE(watchdog.finish()) << "the GUI thread waited for a render";

  // The first started render was page 0, which was stopped. The second is page 9: pages 1–8 were
  // left before their renders began and were never drawn.
  probe->waitUntilStarted();  // the last page's render, once the first one stopped
  probe->release();
  settle(model);
  EXPECT_EQ(probe->stoppedCount(), 1);
  const auto calls = probe->calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].page, 0);
  EXPECT_EQ(calls[1].page, 9);
  EXPECT_NE(model.currentPageImage(), nullptr);
  // The stopped render of page 0 leaves nothing in the cache.
  EXPECT_FALSE(model.pageImages().contains({0, 0}));
}

// Both ways of ending are run. The two held renders are the current page and the first thumbnail,
// and ending the review must stop both. Later loads start no render, and the thumbnail list stays
// empty.
TEST(ReviewModel, EndingTheReviewStopsItsRendersAndStartsNoOther) {
  for (const bool redacting : {true, false}) {
    auto probe = RenderProbe::create();
    probe->setGated(true);
    probe->setStoppable(true);
    ReviewModel model({pdf("a.pdf", {withEmails(1), {}}), pdf("b.pdf", {{}})}, std::nullopt, {}, probe->function());
    model.loadCurrentPage();
    model.loadThumbnails();
    probe->waitUntilStarted();
    probe->waitUntilStarted();
    if (redacting) model.redact();
    else model.cancel();
    EXPECT_TRUE(test::runEventsUntil([&] { return probe->stoppedCount() == 2; }));
    model.setPage(1);
    model.loadCurrentPage();
    model.loadThumbnails();
    settle(model);
    EXPECT_EQ(probe->callCount(), 2);
    EXPECT_TRUE(model.thumbnails().empty());
  }
}

// Pages 0 and 1 are rendered once each. The return to page 0 has its image as soon as setPage
// returns, before any load. The text document is never rendered, so the total stays at 2.
TEST(ReviewModel, CachedPagesAndTextDocumentsAreNotRendered) {
  auto probe = RenderProbe::create();
  ReviewModel model({pdf("a.pdf", {withEmails(1), {}}),
                     document("/review/b.txt", SupportedFileKind::text, {{"text", {}}})},
                    std::nullopt, {}, probe->function());
  model.loadCurrentPage();
  settle(model);
  model.setPage(1);
  model.loadCurrentPage();
  settle(model);
  model.setPage(0);  // page 1 -> 2 -> 1: from the cache at once
  ASSERT_NE(model.currentPageImage(), nullptr);
  model.loadCurrentPage();
  model.selectFile(1);
  model.loadCurrentPage();
  settle(model);
  EXPECT_EQ(probe->callCount(), 2);
}

// The model is deleted while a page render and a thumbnail render are both held. The destructor
// must return at once, shown by the single-shot timer firing while both renders still run.
TEST(ReviewModel, DeletedWhileRenderingNeverWaitsAndDropsTheLateAnswers) {
  auto probe = RenderProbe::create();
  probe->setGated(true);
  QImage late(100, 80, QImage::Format_RGB32);
  late.fill(Qt::white);
  probe->answer = [&late](const RenderProbe::Call&) { return std::optional<QImage>(late); };
  auto* model = new ReviewModel({pdf("a.pdf", {withEmails(1)})}, std::nullopt, {}, probe->function());
  model->loadCurrentPage();
  model->loadThumbnails();
  probe->waitUntilStarted();
  probe->waitUntilStarted();

  Watchdog watchdog([&] { probe->release(2); });
  delete model;
  bool fired = false;
  QTimer::singleShot(0, [&] { fired = true; });
  EXPECT_TRUE(test::runEventsUntil([&] { return fired; }));
  EXPECT_EQ(probe->running(), 2);  // the GUI thread ran on while both renders were held
  EXPECT_FALSE(watchdog.finish());

  probe->release(2);
  // Both answers end in nothing: the images they carried are freed with them.
  EXPECT_TRUE(test::runEventsUntil([&] {
    QCoreApplication::sendPostedEvents();
    return probe->running() == 0 && late.isDetached();
  }));
  EXPECT_EQ(probe->callCount(), 2);
}

// waitForRenders returns with the answer posted but not yet delivered. Deleting the model before
// the posted event runs means pageImagesChanged never fires.
TEST(ReviewModel, DeletedWithAnAnswerQueuedDropsIt) {
  auto probe = RenderProbe::create();
  auto* model = new ReviewModel({pdf("a.pdf", {withEmails(1)})}, std::nullopt, {}, probe->function());
  QSignalSpy images(model, &ReviewModel::pageImagesChanged);
  model->loadCurrentPage();
  model->waitForRenders();  // the answer is queued, not yet delivered
  delete model;
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(images.count(), 0);
  EXPECT_EQ(probe->callCount(), 1);
}

// The two models share one thumbnail thread. a.png is held; b.png and queued's c.png wait behind
// it, and their models are deleted before they can start. Only a.png and, later, d.png reach the
// renderer.
TEST(ReviewModel, ARenderNotYetStartedWhenTheModelGoesNeverStarts) {
  auto probe = RenderProbe::create();
  probe->setGated(true);
  auto* model = new ReviewModel({document("/review/a.png", SupportedFileKind::image, {{}}),
                                 document("/review/b.png", SupportedFileKind::image, {{}})},
                                std::nullopt, {}, probe->function());
  auto* queued = new ReviewModel({document("/review/c.png", SupportedFileKind::image, {{}})}, std::nullopt, {},
                                 probe->function());
  model->loadThumbnails();
  probe->waitUntilStarted();
  queued->loadThumbnails();  // waits behind the held thumbnail on the one thumbnail thread
  delete queued;
  probe->release();
  delete model;
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(test::runEventsUntil([&] { return probe->running() == 0; }));
  ReviewModel later({document("/review/d.png", SupportedFileKind::image, {{}})}, std::nullopt, {},
                    probe->function());
  probe->setGated(false);
  later.loadThumbnails();
  settle(later);
  const auto calls = probe->calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].path, "/review/a.png");
  EXPECT_EQ(calls[1].path, "/review/d.png");
}

// Of the five files, b.txt is text and e.pdf has no pages, so both are skipped. The other three
// are rendered in file order, one at a time, from page 0 at 160 pixels and niceness 10.
TEST(ReviewModel, ThumbnailsRenderOneAtATimeInOrderSkippingText) {
  auto probe = RenderProbe::create();
  ReviewModel model({document("/review/a.png", SupportedFileKind::image, {{}}),
                     document("/review/b.txt", SupportedFileKind::text, {{"b"}}), pdf("c.pdf", {{}, {}}),
                     document("/review/d.png", SupportedFileKind::image, {{}}), pdf("e.pdf", {})},
                    std::nullopt, {}, probe->function());
  Spies spies(model);
  model.loadThumbnails();
  settle(model);
  const auto calls = probe->calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].path, "/review/a.png");
  EXPECT_EQ(calls[1].path, "/review/c.pdf");
  EXPECT_EQ(calls[2].path, "/review/d.png");
  for (const auto& call : calls) {
    EXPECT_EQ(call.page, 0);
    EXPECT_EQ(call.pixels, 160);
    EXPECT_EQ(call.niceness, 10);  // below the page renders
  }
  EXPECT_EQ(probe->mostAtOnce(), 1);
  EXPECT_EQ(spies.thumbnails.count(), 3);
  EXPECT_EQ(model.thumbnails().size(), 3u);
  model.loadThumbnails();  // all cached
  settle(model);
  EXPECT_EQ(probe->callCount(), 3);
}

// stopThumbnails lets the running a.png render finish and store its thumbnail, but b.png never
// starts. A later load renders only b.png, because a.png is already cached.
TEST(ReviewModel, StoppedThumbnailsKeepTheRunningOneAndStartNoOther) {
  auto probe = RenderProbe::create();
  probe->setGated(true);
  ReviewModel model({document("/review/a.png", SupportedFileKind::image, {{}}),
                     document("/review/b.png", SupportedFileKind::image, {{}})},
                    std::nullopt, {}, probe->function());
  model.loadThumbnails();
  probe->waitUntilStarted();
  model.stopThumbnails();
  probe->release();
  settle(model);
  EXPECT_EQ(probe->callCount(), 1);
  EXPECT_EQ(model.thumbnails().count(0), 1u);
  probe->setGated(false);
  model.loadThumbnails();
  settle(model);
  EXPECT_EQ(probe->callCount(), 2);
  EXPECT_EQ(model.thumbnails().size(), 2u);
}

// Each image is 1400 × 990 × 4 bytes = 5,544,000 bytes. The 64 MiB budget, 67,108,864 bytes, holds
// 12 of them, so after 20 pages only pages 8–19 remain.
TEST(ReviewModel, PageImagesStayWithinTheirBudget) {
  auto probe = RenderProbe::create();
  probe->answer = [](const RenderProbe::Call&) {
    QImage image(1400, 990, QImage::Format_RGB32);
    image.fill(Qt::white);
    return std::optional<QImage>(image);
  };
  std::vector<PageSpec> pages(20);
  ReviewModel model({pdf("scan.pdf", pages)}, std::nullopt, {}, probe->function());
  Spies spies(model);
  for (int page = 0; page < 20; ++page) {
    model.setPage(page);
    model.loadCurrentPage();
    settle(model);
    ASSERT_NE(model.currentPageImage(), nullptr) << page;
    EXPECT_LE(model.pageImages().bytes(), PageImageCache::kDefaultBudgetBytes);
  }
  EXPECT_EQ(model.pageImages().size(), 12u);  // 12 images of 5.5 MB fit into 64 MiB
  EXPECT_FALSE(model.pageImages().contains({0, 0}));
  EXPECT_TRUE(model.pageImages().contains({0, 8}));
  EXPECT_EQ(probe->callCount(), 20);
  // Page 0 was evicted, so it has no image until it is loaded again. That load evicts page 8, the
  // least recently shown.
  model.setPage(0);
  EXPECT_EQ(model.currentPageImage(), nullptr);
  model.loadCurrentPage();
  settle(model);
  EXPECT_NE(model.currentPageImage(), nullptr);
  EXPECT_EQ(probe->callCount(), 21);
  EXPECT_FALSE(model.pageImages().contains({0, 8}));  // least recently shown went next
  // Pages 19 and 0 are both cached now, so moving between them shows the images without a render
  // call.
  model.setPage(19);
  model.setPage(0);
  EXPECT_NE(model.currentPageImage(), nullptr);
  EXPECT_EQ(probe->callCount(), 21);
}

// Renders page 2 of a real two-page PDF with the default renderer. Its longer side comes out at
// 1400 pixels, the same size the probe is asked for.
TEST(ReviewModel, RealRendererRendersAPdfPage) {
  QTemporaryDir folder;
  const QString path = testing::writePdf(folder, "real.pdf", {{"first page"}, {"second page"}});
  ReviewModel model({document(path, SupportedFileKind::pdf, {{}, {}})}, std::nullopt, {});
  model.setPage(1);
  model.loadCurrentPage();
  settle(model);
  const QImage* image = model.currentPageImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(std::max(image->width(), image->height()), 1400);
}

}  // namespace
}  // namespace velquin

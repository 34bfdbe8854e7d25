// SPDX-License-Identifier: GPL-3.0-or-later
// A zone showing review after review in one process gives each review's memory
// back: the zone with its content view, drops read by a scripted engine, every
// frame of every morph and fade painted, the review closed by its Cancel button.
// The allocator's count of live bytes after the last review stays within a few
// megabytes of the count after the first.
#include <QImage>
#include <QPainter>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "app/review/ReviewModel.h"
#include "app/review/ReviewView.h"
#include "app/theme/PillButton.h"
#include "tests/app/notch/support/ZoneWorld.h"
#include "tests/app/support/HeapInUse.h"
#include "tests/app/support/ReviewFixtures.h"
#include "tests/app/views/NotchSources.h"

namespace velquin {
namespace {

using Kind = NotchPhase::Kind;

constexpr int frameMs = 16;
constexpr std::size_t allowedGrowth = 3 * 1024 * 1024;

class ReviewMemory : public test::ZoneWorld {
 protected:
  void SetUp() override {
    ZoneWorld::SetUp();
    zone_ = &makeZone(pill());
    view_ = std::make_unique<NotchContentView>(
        zone_->model(), motion, NotchContentSources{pile, *tray, [this] {
                                                      return TrayViewServices{scheduler, revealer, motion, dragStarter_};
                                                    }});
    const ScreenRect frame = zone_->geometry().reviewFrame();
    view_->resize(static_cast<int>(frame.width), static_cast<int>(frame.height));
    view_->show();
    frame_ = QImage(view_->size(), QImage::Format_ARGB32_Premultiplied);
    const std::filesystem::path file = dataFolder() / "invoice.txt";
    pipeline.analyses[file].document = testing::document(
        QString::fromStdString(file.string()), SupportedFileKind::text,
        {testing::PageSpec{QStringLiteral("Pay IT60X0542811101000000123456, write to mario.rossi@example.com"),
                           {testing::finding(DetectionCategory::iban, QStringLiteral("IT60X0542811101000000123456"), 4),
                            testing::finding(DetectionCategory::email, QStringLiteral("mario.rossi@example.com"), 41)}}});
    url_ = QUrl::fromLocalFile(QString::fromStdString(file.string()));
  }

  void TearDown() override {
    view_.reset();
    ZoneWorld::TearDown();
  }

  // Paints the view at every frame of its running animations until all of them
  // have finished, as the panel does while they run. A display's frames fall
  // wherever its clock stands when an animation starts: each call takes its
  // first step after a different part of a frame.
  void playAnimations() {
    int step = 1 + (++calls_ * 7) % frameMs;
    for (int frame = 0; frame < 1000; ++frame, step = frameMs) {
      bool running = false;
      for (QVariantAnimation* animation : {&view_->phaseAnimation(), &view_->fadeAnimation(),
                                           &view_->recoilAnimation(), &view_->shakeAnimation()}) {
        if (animation->state() != QAbstractAnimation::Running) continue;
        running = true;
        animation->setCurrentTime(std::min(animation->currentTime() + step, animation->duration()));
      }
      frame_.fill(Qt::transparent);
      QPainter painter(&frame_);
      view_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
      if (!running) return;
    }
    FAIL() << "the animations never finished";
  }

  // One drop read into a review, shown, then closed by its Cancel button.
  void reviewAndCancel() {
    zone_->drop({url_});
    playAnimations();
    run(pipeline.delay + 0.1);
    ASSERT_EQ(zone_->model().phase().kind(), Kind::review);
    playAnimations();
    auto* review = dynamic_cast<ReviewView*>(view_->overlay());
    ASSERT_NE(review, nullptr);
    review->cancelButton()->click();
    ASSERT_EQ(zone_->model().phase().kind(), Kind::idle);
    playAnimations();
    run(1);
    playAnimations();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  NotchPanelController* zone_ = nullptr;
  IdleDragStarter dragStarter_;
  std::unique_ptr<NotchContentView> view_;
  QImage frame_;
  QUrl url_;
  int calls_ = 0;
};

// However a review ends, its model and its view are gone once the notch has
// settled: by Cancel, by Escape, by Redact (its copy flown into the tray) and by
// the zone collapsing under it.
TEST_F(ReviewMemory, EveryWayOfEndingAReviewReleasesItsModelAndView) {
  const struct {
    const char* label;
    std::function<void(ReviewView&)> end;
  } cases[] = {
      {"Cancel", [](ReviewView& review) { review.cancelButton()->click(); }},
      {"Escape", [](ReviewView& review) { review.model().cancel(); }},
      {"Redact",
       [this](ReviewView& review) {
         const TrayEntry entry = addTrayEntry("invoice");
         pipeline.outcomes = {RedactionOutcome{entry.id, QStringLiteral("2 items redacted")}};
         review.redactButton()->click();
       }},
      {"the zone collapsing", [this](ReviewView&) { zone_->collapse(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    zone_->drop({url_});
    playAnimations();
    run(pipeline.delay + 0.1);
    ASSERT_EQ(zone_->model().phase().kind(), Kind::review);
    playAnimations();
    const std::weak_ptr<ReviewModel> model = zone_->model().review();
    const QPointer<QWidget> view = view_->overlay();
    ASSERT_NE(dynamic_cast<ReviewView*>(view.data()), nullptr);
    c.end(*dynamic_cast<ReviewView*>(view.data()));
    for (int turn = 0; turn < 20 && (zone_->model().phase().kind() != Kind::idle || !view.isNull()); ++turn) {
      playAnimations();
      run(1);
      if (zone_->model().phase().kind() == Kind::tray) zone_->collapse();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(model.expired());
    EXPECT_TRUE(view.isNull());
  }
}

TEST_F(ReviewMemory, ThirtyCancelledReviewsHoldNoMoreThanTheFirst) {
  reviewAndCancel();
  const std::size_t afterFirst = test::heapInUse();
  for (int review = 2; review <= 30; ++review) {
    SCOPED_TRACE(review);
    reviewAndCancel();
  }
  const std::size_t afterLast = test::heapInUse();
  EXPECT_EQ(zone_->model().review(), nullptr);
  EXPECT_EQ(view_->overlay(), nullptr);
  EXPECT_EQ(view_->outgoingOverlay(), nullptr);
  EXPECT_LE(afterLast, afterFirst + allowedGrowth)
      << "held after the first review: " << afterFirst << " bytes, after the 30th: " << afterLast;
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// The notch panel on the suite's X server: xdotool clicks and drags as a user
// would, xwininfo and import read what the server shows. Screenshots are kept
// under tests/app/linux/screenshots in the build tree.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>

#include <gtest/gtest.h>

#include "app/core/NotchModel.h"
#include "app/notch/DesignCoordinates.h"
#include "app/notch/NotchController.h"
#include "app/notch/PanelInputRegion.h"
#include "app/platform/MotionPreference.h"
#include "app/linux/NotchPanel.h"
#include "app/review/ReviewModel.h"
#include "app/review/ReviewView.h"
#include "app/theme/ElidedText.h"
#include "app/views/NotchContentView.h"
#include "support/DragSourceProcess.h"
#include "tests/app/support/QtTestApplication.h"
#include "tests/app/support/RenderProbe.h"
#include "tests/app/support/ReviewFixtures.h"

namespace velquin {
namespace {

const QString screenshots = VELQUIN_BUILD_DIR "/tests/app/linux/screenshots";

using test::moveTo;
using test::xdotool;

QString xwininfo(const QWidget& window) { return test::runTool("xwininfo", {"-id", QString::number(window.winId())}); }

QString windowRect(const QWidget& window) {
  const QString info = xwininfo(window);
  auto field = [&](const QString& name) {
    const int at = info.indexOf(name);
    return info.mid(at + name.size()).section('\n', 0, 0).trimmed();
  };
  return QStringLiteral("(%1, %2, %3, %4)")
      .arg(field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"), field("Height:"));
}

// The screen's pixels in `rect`, saved as `name`.png among the screenshots.
QImage screenshot(const QString& name, const QRect& rect) {
  QDir().mkpath(screenshots);
  const QString file = screenshots + "/" + name + ".png";
  test::runTool("import", {"-window", "root", "-crop",
                 QStringLiteral("%1x%2+%3+%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y()),
                 "+repage", file});
  return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// A plain window under the panel that counts the presses reaching it.
class Underneath final : public QWidget {
 public:
  explicit Underneath(const QRect& geometry, QColor colour) {
    setWindowFlag(Qt::X11BypassWindowManagerHint);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colour);
    setPalette(colours);
    setAutoFillBackground(true);
    setGeometry(geometry);
  }
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Counts the right presses that reach the panel's content view.
class PressCounter final : public QObject {
 public:
  int rightPresses = 0;
  int leftPresses = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton ? rightPresses : leftPresses)++;
    }
    return false;
  }
};

class NotchPanelX11Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::ensureApplication<QApplication>(); }

  void SetUp() override {
    const QRect screen = QApplication::primaryScreen()->geometry();
    geometry_ = NotchController::geometryOf({"X", DesignCoordinates::fromQt(QRectF(screen)), -double(screen.top())});
    model_ = std::make_unique<NotchModel>(geometry_);
    panel_ = std::make_unique<NotchPanel>(*model_, motion_);
    panel_->onMouseDown = [this] { return ++mouseDowns_, true; };
    panel_->onDrop = [this](const QList<QUrl>& urls) {
      drops_.push_back(urls);
      return true;
    };
    panel_->onEnter = [this] { ++enters_; };
    panel_->onExit = [this] { ++exits_; };
    panel_->onHover = [this](bool inside) { hovers_.push_back(inside); };
    panel_->content().installEventFilter(&contentPresses_);
    underneath_ = std::make_unique<Underneath>(QRect(0, 0, 800, 400), QColor(51, 102, 170));
    underneath_->show();
    underneath_->activateWindow();
    ASSERT_TRUE(test::runEventsUntil([&] { return focusedWindow() == underneath_->winId(); }));
  }

  void TearDown() override {
    panel_->close();
    underneath_.reset();
  }

  // Shows the panel at `frame` with a pill's catcher, as the zone does.
  void present(const ScreenRect& frame, double opacity = 1) {
    panel_->applyFrame(frame, CatcherShape{geometry_.catcherFrame(frame), geometry_.catcherCornerRadius(),
                                           CatcherShape::Corners::all});
    panel_->setCatcherOpacity(opacity);
    panel_->orderFront();
    ASSERT_TRUE(test::runEventsUntil([&] { return xwininfo(*panel_).contains("IsViewable"); }));
  }

  QRect catcherOnScreen() const {
    const QRectF local = DesignCoordinates::panelLocal(geometry_.catcherFrame(panelFrame()), panelFrame().height);
    return local.toAlignedRect().translated(panel_->geometry().topLeft());
  }
  ScreenRect panelFrame() const { return DesignCoordinates::fromQt(QRectF(panel_->geometry())); }

  // A point of the panel that lies outside its input region.
  QPoint outsideTheRegion() const {
    const QRect frame = panel_->geometry();
    for (int y = 1; y < frame.height(); y += 2) {
      for (int x = 1; x < frame.width(); x += 2) {
        const QPointF local(x + 0.5, y + 0.5);
        const auto& region = panel_->inputRegion();
        if (std::none_of(region.begin(), region.end(), [&](const QRectF& rect) { return rect.contains(local); })) {
          return frame.topLeft() + QPoint(x, y);
        }
      }
    }
    ADD_FAILURE() << "the whole panel takes input";
    return {};
  }

  // The window with the keyboard focus; 0 while none has it (the focus reverted to
  // the pointer's window), which xdotool reports as a failure.
  static qulonglong focusedWindow() {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {"getwindowfocus"});
    EXPECT_TRUE(test::runEventsUntil([&] { return xdotool.state() == QProcess::NotRunning; }, 60000));
    if (xdotool.exitStatus() != QProcess::NormalExit || xdotool.exitCode() != 0) return 0;
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed().toULongLong();
  }

  NotchGeometry geometry_{ScreenRect{0, 0, 1, 1}, 0, std::nullopt, std::nullopt};
  SettableMotionPreference motion_;
  std::unique_ptr<NotchModel> model_;
  std::unique_ptr<NotchPanel> panel_;
  std::unique_ptr<Underneath> underneath_;
  PressCounter contentPresses_;
  int mouseDowns_ = 0;
  int enters_ = 0;
  int exits_ = 0;
  std::vector<bool> hovers_;
  std::vector<QList<QUrl>> drops_;
};

TEST_F(NotchPanelX11Test, APillPanelSitsAtItsFrameAndTakesOnlyItsRegionsClicksWithoutFocus) {
  model_->setPhase(NotchPhase::armed());
  present(geometry_.expandedFrame());
  EXPECT_EQ(windowRect(*panel_), DesignCoordinates::rectText(geometry_.expandedFrame()));
  screenshot("panel-armed", panel_->geometry().adjusted(-20, 0, 20, 20));

  const QPoint inside = catcherOnScreen().center();
  moveTo(inside);
  ASSERT_TRUE(test::runEventsUntil([&] { return hovers_ == std::vector<bool>{true}; }));
  xdotool({"click", "1"});
  ASSERT_TRUE(test::runEventsUntil([&] { return mouseDowns_ == 1; }));
  EXPECT_EQ(contentPresses_.leftPresses, 0);
  xdotool({"click", "3"});
  ASSERT_TRUE(test::runEventsUntil([&] { return contentPresses_.rightPresses == 1; }));
  EXPECT_EQ(mouseDowns_, 1);

  moveTo(outsideTheRegion());
  ASSERT_TRUE(test::runEventsUntil([&] { return hovers_ == std::vector<bool>{true, false}; }));
  xdotool({"click", "1"});
  ASSERT_TRUE(test::runEventsUntil([&] { return underneath_->presses == 1; }));
  EXPECT_EQ(mouseDowns_, 1);
  EXPECT_EQ(focusedWindow(), underneath_->winId());
}

TEST_F(NotchPanelX11Test, ThePhasesRegionFollowsThePhase) {
  model_->setPhase(NotchPhase::armed());
  present(geometry_.expandedFrame());
  const std::vector<QRectF> armed = panel_->inputRegion();
  model_->setPhase(NotchPhase::collecting());
  EXPECT_EQ(panel_->inputRegion(), PanelInputRegion::of(geometry_, NotchPhase::collecting(), panelFrame()));
  EXPECT_NE(panel_->inputRegion(), armed);
}

// Another program's ordinary window (xmessage, not override-redirect) mapped at
// `rect`; ended with the object.
class OtherProgramWindow {
 public:
  explicit OtherProgramWindow(const QRect& rect) {
    process_.start("xmessage", {"-geometry", QStringLiteral("%1x%2+%3+%4").arg(rect.width()).arg(rect.height())
                                                 .arg(rect.x()).arg(rect.y()),
                                "covering the notch"});
    EXPECT_TRUE(test::runEventsUntil([&] { return viewable(); }, 60000));
  }
  ~OtherProgramWindow() {
    process_.kill();
    process_.waitForFinished();
  }
  // Raises the window to the top, as its program may do without a window manager.
  void raise() const { test::xdotool({"search", "--name", "^xmessage$", "windowraise", "%@"}); }

 private:
  // Asked without expecting success: xwininfo fails until the window exists.
  static bool viewable() {
    QProcess info;
    info.start("xwininfo", {"-name", "xmessage"});
    info.waitForFinished(60000);
    return QString::fromUtf8(info.readAllStandardOutput()).contains("IsViewable");
  }

  QProcess process_;
};

// Rests the panel at the zone as a resting pill does: near-clear catcher, idle.
void restAtZone(NotchPanel& panel, const NotchGeometry& geometry) {
  panel.applyFrame(geometry.zone(), CatcherShape{geometry.catcherFrame(geometry.zone()),
                                                 geometry.catcherCornerRadius(), CatcherShape::Corners::all});
  panel.setCatcherOpacity(0.02);
  panel.orderFront();
}

// Without a compositor the resting pill's window stays unmapped (its near-clear
// catcher would show black), and an input-only window takes its hover and left
// presses instead, also under a window another program maps later; once the phase
// leaves idle the panel shows and the stand-in goes.
TEST_F(NotchPanelX11Test, WithoutACompositorARestingPillIsUnmappedButTakesHoverAndClicks) {
  ASSERT_FALSE(panel_->hasCompositor());
  present(geometry_.expandedFrame());
  restAtZone(*panel_, geometry_);
  ASSERT_TRUE(test::runEventsUntil([&] { return xwininfo(*panel_).contains("IsUnMapped"); }));
  EXPECT_FALSE(panel_->isVisible());
  ASSERT_TRUE(panel_->hasInputStandIn());
  screenshot("resting-pill-without-compositor", panel_->geometry().adjusted(-20, 0, 20, 20));

  const QPoint pill = catcherOnScreen().center();
  moveTo(pill);
  ASSERT_TRUE(test::runEventsUntil([&] { return hovers_ == std::vector<bool>{true}; }));
  xdotool({"click", "1"});
  ASSERT_TRUE(test::runEventsUntil([&] { return mouseDowns_ == 1; }));
  moveTo(pill + QPoint(0, 200));
  ASSERT_TRUE(test::runEventsUntil([&] { return hovers_ == std::vector<bool>{true, false}; }));
  EXPECT_EQ(underneath_->presses, 0);

  const OtherProgramWindow cover(QRect(pill.x() - 200, 0, 400, 120));
  moveTo(pill);
  ASSERT_TRUE(test::runEventsUntil([&] { return hovers_ == std::vector<bool>{true, false, true}; }));
  xdotool({"click", "1"});
  ASSERT_TRUE(test::runEventsUntil([&] { return mouseDowns_ == 2; }));

  model_->setPhase(NotchPhase::peek());
  ASSERT_TRUE(test::runEventsUntil([&] { return xwininfo(*panel_).contains("IsViewable"); }));
  EXPECT_FALSE(panel_->hasInputStandIn());
  model_->setPhase(NotchPhase::idle());
  restAtZone(*panel_, geometry_);
  ASSERT_TRUE(test::runEventsUntil([&] { return xwininfo(*panel_).contains("IsUnMapped"); }));
  EXPECT_TRUE(panel_->hasInputStandIn());
  panel_->orderOut();
  EXPECT_FALSE(panel_->hasInputStandIn());
}

// Without a window manager another program may raise its mapped window over the
// panel or the resting pill's stand-in: they come back above it, so the pointer
// over the pill reaches the pill again.
TEST_F(NotchPanelX11Test, APanelComesBackAboveAWindowRaisedOverIt) {
  for (const bool resting : {false, true}) {
    SCOPED_TRACE(resting ? "a resting pill's stand-in" : "a shown panel");
    model_->setPhase(resting ? NotchPhase::idle() : NotchPhase::armed());
    present(geometry_.expandedFrame());
    if (resting) {
      restAtZone(*panel_, geometry_);
      ASSERT_TRUE(test::runEventsUntil([&] { return xwininfo(*panel_).contains("IsUnMapped"); }));
    }
    const QPoint pill = catcherOnScreen().center();
    const OtherProgramWindow cover(QRect(pill.x() - 200, 0, 400, 120));
    moveTo(pill + QPoint(0, 200));
    hovers_.clear();
    cover.raise();
    moveTo(pill);
    ASSERT_TRUE(test::runEventsUntil([&] { return !hovers_.empty() && hovers_.back(); }));
    const int before = mouseDowns_;
    xdotool({"click", "1"});
    ASSERT_TRUE(test::runEventsUntil([&] { return mouseDowns_ == before + 1; }));
    moveTo(pill + QPoint(0, 200));
    panel_->orderOut();
  }
}

// A window another program maps over the shown panel goes below it: clicks on the
// panel's region still reach the panel, and the focus stays where it was.
TEST_F(NotchPanelX11Test, APanelStaysAboveWindowsMappedLater) {
  model_->setPhase(NotchPhase::armed());
  present(geometry_.expandedFrame());
  const QPoint inside = catcherOnScreen().center();
  const OtherProgramWindow cover(QRect(inside.x() - 200, 0, 400, 120));
  screenshot("panel-above-a-later-window", panel_->geometry().adjusted(-60, 0, 60, 60));
  moveTo(inside);
  xdotool({"click", "1"});
  ASSERT_TRUE(test::runEventsUntil([&] { return mouseDowns_ == 1; }));
  EXPECT_EQ(focusedWindow(), underneath_->winId());
}

TEST_F(NotchPanelX11Test, UnderACompositorANearlyClearCatcherShowsTheWindowBelow) {
  QProcess compositor;
  compositor.start("xcompmgr", {});
  ASSERT_TRUE(test::runEventsUntil([&] { return panel_->hasCompositor(); }, 60000));
  // Black at the catcher's opacity over the window below, within 2 levels.
  for (const double opacity : {0.02, 1.0}) {
    present(geometry_.expandedFrame(), opacity);
    const QRect catcher = catcherOnScreen();
    const QPoint centre = catcher.center() - catcher.topLeft();
    QImage shot;
    // The compositor paints on its own schedule; its frame settles without a signal.
    const QColor below(51, 102, 170);
    const double alpha = std::round(opacity * 255) / 255;
    const QColor expected(int(std::lround(below.red() * (1 - alpha))), int(std::lround(below.green() * (1 - alpha))),
                          int(std::lround(below.blue() * (1 - alpha))));
    const bool settled = test::runEventsUntil([&] {
      shot = screenshot(QStringLiteral("catcher-%1").arg(opacity), catcher);
      const QColor seen = shot.pixelColor(centre);
      return std::abs(seen.red() - expected.red()) <= 2 && std::abs(seen.green() - expected.green()) <= 2 &&
             std::abs(seen.blue() - expected.blue()) <= 2;
    });
    EXPECT_TRUE(settled) << opacity << " read " << shot.pixelColor(centre).name().toStdString();
  }
  compositor.terminate();
  compositor.waitForFinished();
}

// A compositor that starts or stops while the pill rests: the panel shows under
// it, and goes (its stand-in taking over) the moment it stops, leaving no black bar.
TEST_F(NotchPanelX11Test, ARestingPillFollowsTheCompositorStartingAndStopping) {
  ASSERT_FALSE(panel_->hasCompositor());
  present(geometry_.expandedFrame());
  restAtZone(*panel_, geometry_);
  ASSERT_TRUE(test::runEventsUntil([&] { return xwininfo(*panel_).contains("IsUnMapped"); }));
  QProcess compositor;
  compositor.start("xcompmgr", {});
  ASSERT_TRUE(test::runEventsUntil([&] { return xwininfo(*panel_).contains("IsViewable"); }, 60000));
  EXPECT_FALSE(panel_->hasInputStandIn());
  compositor.terminate();
  compositor.waitForFinished();
  ASSERT_TRUE(test::runEventsUntil([&] { return xwininfo(*panel_).contains("IsUnMapped"); }));
  EXPECT_TRUE(panel_->hasInputStandIn());
}

// Counts the drag events that reach the panel, accepted or not.
class DragCounter final : public QObject {
 public:
  int enters = 0;
  int moves = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::DragEnter) ++enters;
    if (event->type() == QEvent::DragMove) ++moves;
    return false;
  }
};

class NotchPanelDropX11Test : public NotchPanelX11Test {
 protected:
  void SetUp() override {
    NotchPanelX11Test::SetUp();
    ASSERT_TRUE(folder_.isValid());
    model_->setPhase(NotchPhase::armed());
    present(geometry_.expandedFrame());
    panel_->installEventFilter(&counter_);
  }

  QString file(const QString& name) const { return folder_.filePath(name); }
  QPoint target() const { return catcherOnScreen().center(); }

  QTemporaryDir folder_;
  DragCounter counter_;
};

TEST_F(NotchPanelDropX11Test, TwoDroppedFilesReachTheZoneInOrder) {
  screenshot("panel-before-drop", panel_->geometry().adjusted(-20, 0, 20, 20));
  test::DragSourceProcess files({"files", file("one.pdf"), file("two.png")});
  files.dragTo(target(), [&] { return enters_ == 1 && counter_.moves >= 1; });
  EXPECT_EQ(files.drop(), int(Qt::CopyAction));
  // The source may see the copy accepted before the drop message reaches the panel.
  ASSERT_TRUE(test::runEventsUntil([&] { return !drops_.empty(); }));
  ASSERT_EQ(drops_.size(), 1u);
  EXPECT_EQ(drops_[0], (QList<QUrl>{QUrl::fromLocalFile(file("one.pdf")), QUrl::fromLocalFile(file("two.png"))}));
  EXPECT_EQ(enters_, 1);
  EXPECT_EQ(exits_, 0);
}

TEST_F(NotchPanelDropX11Test, ADropTheZoneTurnsDownAnswersTheSourceWithNoAction) {
  panel_->onDrop = [this](const QList<QUrl>& urls) {
    drops_.push_back(urls);
    return false;
  };
  test::DragSourceProcess refused({"files", file("notes.xyz")});
  refused.dragTo(target(), [&] { return enters_ == 1 && counter_.moves >= 1; });
  EXPECT_EQ(refused.drop(), int(Qt::IgnoreAction));
  EXPECT_EQ(drops_.size(), 1u);
}

TEST_F(NotchPanelDropX11Test, AFileWithAWebAddressIsRefused) {
  test::DragSourceProcess mixed({"mixed", file("one.pdf")});
  mixed.dragTo(target(), [&] { return counter_.enters >= 1; });
  EXPECT_EQ(mixed.drop(), 0);
  EXPECT_TRUE(drops_.empty());
  EXPECT_EQ(enters_, 0);
}

TEST_F(NotchPanelDropX11Test, AZoneThatTurnsTheDragDownRefusesItOnEnter) {
  int asked = 0;
  panel_->shouldAccept = [&] { return ++asked, false; };
  test::DragSourceProcess refused({"files", file("one.pdf")});
  refused.dragTo(target(), [&] { return counter_.enters >= 1 && asked >= 1; });
  EXPECT_EQ(refused.drop(), 0);
  EXPECT_TRUE(drops_.empty());
  EXPECT_EQ(enters_, 0);
}

TEST_F(NotchPanelDropX11Test, AZoneThatTurnsTheDragDownLaterRefusesItOnMove) {
  int asked = 0;
  panel_->shouldAccept = [&] { return ++asked == 1; };
  test::DragSourceProcess refused({"files", file("one.pdf")});
  refused.dragTo(target(), [&] { return counter_.moves >= 1 && asked >= 2; });
  EXPECT_EQ(refused.drop(), 0);
  EXPECT_TRUE(drops_.empty());
  EXPECT_EQ(enters_, 1);
  EXPECT_TRUE(test::runEventsUntil([&] { return exits_ == 1; }));
}

// The panel over the focused window with the screenshot offer on it, and a review
// whose cancel key counts.
class NotchPanelReviewX11Test : public NotchPanelX11Test {
 protected:
  void SetUp() override {
    NotchPanelX11Test::SetUp();
    // As the zone answers in the offer and review phases: presses go on to the cards.
    panel_->onMouseDown = [] { return false; };
    review_->onCancel = [this] { ++cancels_; };
    showPhase(NotchPhase::offer(ScreenshotOffer::clipboard(2)), geometry_.expandedFrame());
  }

  // Shows `phase` at `frame` with the content's morph and fade at their ends.
  void showPhase(const NotchPhase& phase, const ScreenRect& frame) {
    model_->setPhase(phase);
    present(frame);
    for (QVariantAnimation* animation : {&panel_->content().phaseAnimation(), &panel_->content().fadeAnimation()}) {
      if (animation->state() == QAbstractAnimation::Running) animation->setCurrentTime(animation->duration());
    }
  }

  void showReview() {
    model_->setReview(review_);
    showPhase(NotchPhase::review(), geometry_.reviewFrame());
    ASSERT_EQ(panel_->content().overlayKind(), NotchContentView::Overlay::review);
  }

  std::shared_ptr<ReviewModel> review_ = std::make_shared<ReviewModel>(
      testing::plainFiles(1), std::nullopt, std::vector<QString>{}, testing::RenderProbe::create()->function());
  int cancels_ = 0;
};

TEST_F(NotchPanelReviewX11Test, TheReviewBorrowsTheKeyboardFocusForItsKeysAndGivesItBack) {
  std::vector<NotchModel::OfferChoice> choices;
  model_->onOfferChoice = [&](NotchModel::OfferChoice choice) { choices.push_back(choice); };
  auto* notNow = panel_->findChild<QWidget*>(QStringLiteral("offerNotNow"));
  ASSERT_NE(notNow, nullptr);
  moveTo(notNow->mapToGlobal(notNow->rect().center()));
  xdotool({"click", "1"});
  ASSERT_TRUE(test::runEventsUntil([&] { return !choices.empty(); }));
  EXPECT_EQ(choices, std::vector{NotchModel::OfferChoice::dismiss});
  EXPECT_EQ(focusedWindow(), underneath_->winId());  // a click on the card leaves the focus alone

  showReview();
  ASSERT_TRUE(test::runEventsUntil([&] { return focusedWindow() == panel_->winId(); }));
  ASSERT_TRUE(test::runEventsUntil([&] { return panel_->isActiveWindow(); }));
  xdotool({"key", "Escape"});
  EXPECT_TRUE(test::runEventsUntil([&] { return cancels_ == 1; }));

  model_->setPhase(NotchPhase::idle());
  EXPECT_TRUE(test::runEventsUntil([&] { return focusedWindow() == underneath_->winId(); }));
}

TEST_F(NotchPanelReviewX11Test, ClosingThePanelDuringTheReviewGivesTheFocusBack) {
  showReview();
  ASSERT_TRUE(test::runEventsUntil([&] { return focusedWindow() == panel_->winId(); }));
  panel_->close();
  EXPECT_TRUE(test::runEventsUntil([&] { return focusedWindow() == underneath_->winId(); }));
  EXPECT_EQ(cancels_, 0);
}

// The review's keys after the keyboard focus went to another window: a press on
// the review takes them back.
class NotchPanelReviewKeysX11Test : public NotchPanelReviewX11Test {
 protected:
  void SetUp() override {
    NotchPanelReviewX11Test::SetUp();
    review_ = std::make_shared<ReviewModel>(
        std::vector{testing::document(QStringLiteral("/tmp/mail.txt"), SupportedFileKind::text,
                                      {{QStringLiteral("a@b.it"), {testing::finding(DetectionCategory::email,
                                                                                    QStringLiteral("a@b.it"))}}})},
        std::nullopt, std::vector<QString>{}, testing::RenderProbe::create()->function());
    review_->onCancel = [this] { ++cancels_; };
    review_->onRedact = [this](const auto&) { ++redactions_; };
    showReview();
    ASSERT_TRUE(test::runEventsUntil([&] { return focusedWindow() == panel_->winId(); }));
    xdotool({"windowfocus", QString::number(underneath_->winId())});
    ASSERT_TRUE(test::runEventsUntil([&] { return focusedWindow() == underneath_->winId(); }));
    ASSERT_TRUE(test::runEventsUntil([&] { return !panel_->isActiveWindow(); }));
  }

  // A press on the review's title, which is no button.
  void clickTheReview() {
    ReviewView* view = nullptr;
    for (QWidget* child : panel_->findChildren<QWidget*>()) {
      if (!view) view = dynamic_cast<ReviewView*>(child);
    }
    ASSERT_NE(view, nullptr);
    ElidedText* title = view->headerTitle();
    moveTo(title->mapToGlobal(title->rect().center()));
    xdotool({"click", "1"});
    ASSERT_TRUE(test::runEventsUntil([&] { return focusedWindow() == panel_->winId(); }));
    ASSERT_TRUE(test::runEventsUntil([&] { return panel_->isActiveWindow(); }));
  }

  int redactions_ = 0;
};

TEST_F(NotchPanelReviewKeysX11Test, EscapeCancelsAfterAClickOnTheReview) {
  xdotool({"key", "Escape"});
  test::runEventsUntil([] { return false; }, 200);
  EXPECT_EQ(cancels_, 0);  // the key went to the focused window
  clickTheReview();
  xdotool({"key", "Escape"});
  EXPECT_TRUE(test::runEventsUntil([&] { return cancels_ == 1; }));
  EXPECT_EQ(redactions_, 0);
}

TEST_F(NotchPanelReviewKeysX11Test, ReturnAfterAClickRedactsOnce) {
  clickTheReview();
  xdotool({"key", "Return"});
  EXPECT_TRUE(test::runEventsUntil([&] { return redactions_ == 1; }));
  xdotool({"key", "Return"});
  test::runEventsUntil([] { return false; }, 200);
  EXPECT_EQ(redactions_, 1);
  EXPECT_EQ(cancels_, 0);
}

}  // namespace
}  // namespace velquin

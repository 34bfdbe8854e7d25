// SPDX-License-Identifier: GPL-3.0-or-later
// The notch's views on the suite's X server under a compositing manager
// (xcompmgr), over a white background window: the translucent panel must blend
// its shadow into what lies below. Screenshots go to
// <build>/screenshots/notch/; three of them are compared with golden images.
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "app/core/NotchModel.h"
#include "app/core/Pile.h"
#include "app/platform/MotionPreference.h"
#include "app/theme/PillButton.h"
#include "app/tray/TrayView.h"
#include "app/views/NotchContentView.h"
#include "tests/app/support/QtTestApplication.h"
#include "tests/app/support/X11Commands.h"
#include "tests/app/views/NotchSources.h"

namespace velquin {
namespace {

// The share of pixels whose colour differs from the golden image's by more than
// 24 in any channel; 1 when the sizes differ or the golden image is missing.
double differingShare(const QImage& shot, const QString& goldenName) {
  const QImage golden(QStringLiteral(VELQUIN_FIXTURES "/notch/") + goldenName);
  if (golden.size() != shot.size()) return 1;
  const QImage a = shot.convertToFormat(QImage::Format_RGB32);
  const QImage b = golden.convertToFormat(QImage::Format_RGB32);
  long differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q))});
      differing += most > 24 ? 1 : 0;
    }
  }
  return static_cast<double>(differing) / (a.width() * a.height());
}

// Whether the X server shows a mapped top-level window with the geometry
// "WxH+X+Y" (as xwininfo -tree prints it).
bool viewableWindowAt(const std::string& placement) {
  std::istringstream tree(test::run("xwininfo -root -tree"));
  for (std::string line; std::getline(tree, line);) {
    if (line.find(placement) == std::string::npos) continue;
    std::string id;
    std::istringstream(line) >> id;
    if (test::run("xwininfo -id " + id).find("IsViewable") != std::string::npos) return true;
  }
  return false;
}

class NotchViewsX11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::ensureApplication<QApplication>();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
  }

  NotchViewsX11() {
    compositor_.start(QStringLiteral("xcompmgr"), {});
    EXPECT_TRUE(compositor_.waitForStarted());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    background_.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    background_.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    background_.setPalette(palette);
    background_.setGeometry(screen);
    background_.show();
    model_ = std::make_unique<NotchModel>(
        NotchGeometry(ScreenRect{0, 0, static_cast<double>(screen.width()), static_cast<double>(screen.height())}, 0,
                      std::nullopt, std::nullopt));
  }

  ~NotchViewsX11() override {
    view_.reset();
    compositor_.terminate();
    compositor_.waitForFinished();
  }

  // The panel: a frameless translucent window at the top centre that the
  // content view fills, as the notch's panel is.
  NotchContentView& show(const NotchPhase& phase) {
    view_ = std::make_unique<NotchContentView>(*model_, world_.motion, world_.sources());
    view_->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::BypassWindowManagerHint);
    view_->setAttribute(Qt::WA_ShowWithoutActivating);
    model_->setPhase(phase);
    for (QVariantAnimation* animation : {&view_->phaseAnimation(), &view_->fadeAnimation()}) {
      animation->setCurrentTime(animation->duration());
    }
    const QSize panel = NotchLook::of(phase.kind(), model_->geometry()).contentSize().toSize() + QSize(48, 24);
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    view_->setGeometry((screenWidth - panel.width()) / 2, 0, panel.width(), panel.height());
    view_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    return *view_;
  }

  // The panel's area of the screen once the compositor shows the body black over
  // white margins; an empty image when it never does.
  QImage composited(const QString& name) {
    QImage shot;
    const QRect area = view_->geometry();
    const bool ready = test::runEventsUntil([&] {
      shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                 .toImage()
                 .convertToFormat(QImage::Format_RGB32);
      return shot.pixelColor(2, area.height() / 2) == QColor(Qt::white) &&
             shot.pixelColor(area.width() / 2, 10) == QColor(Qt::black);
    });
    const QString folder = QStringLiteral(VELQUIN_BUILD_DIR "/screenshots/notch");
    QDir().mkpath(folder);
    shot.save(folder + QLatin1Char('/') + name);
    return ready ? shot : QImage();
  }

  QProcess compositor_;
  QWidget background_;
  TestNotchSources world_;
  Pile& pile_ = world_.pile;
  std::unique_ptr<NotchModel> model_;
  std::unique_ptr<NotchContentView> view_;
};

TEST_F(NotchViewsX11, HoveringBodyCastsAGreyShadowOverWhite) {
  show(NotchPhase::hovering());
  const QImage shot = composited(QStringLiteral("hovering.png"));
  ASSERT_FALSE(shot.isNull()) << "the compositor never showed the panel";
  const int centre = shot.width() / 2;
  EXPECT_EQ(shot.pixelColor(centre, 60), QColor(Qt::black));
  const QColor below = shot.pixelColor(centre, 136 + 6);
  EXPECT_LT(below.red(), 250);  // shadow
  EXPECT_GT(below.red(), 100);
  EXPECT_EQ(below.red(), below.blue());
  EXPECT_EQ(shot.pixelColor(2, 60), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(shot.width() - 3, 60), QColor(Qt::white));
  EXPECT_LE(differingShare(shot, QStringLiteral("hovering.png")), 0.01);
}

TEST_F(NotchViewsX11, OfferCardMatchesItsGoldenImageAndShowsTheTakeMoreTooltip) {
  NotchContentView& view = show(NotchPhase::offer(ScreenshotOffer::clipboard(3)));
  const QImage shot = composited(QStringLiteral("offer.png"));
  ASSERT_FALSE(shot.isNull()) << "the compositor never showed the panel";
  EXPECT_LE(differingShare(shot, QStringLiteral("offer.png")), 0.01);

  auto* takeMore = view.findChild<PillButton*>(QStringLiteral("offerTakeMore"));
  ASSERT_NE(takeMore, nullptr);
  const QPoint centre = takeMore->mapToGlobal(takeMore->rect().center());
  ASSERT_EQ(std::system(("xdotool mousemove --sync " + std::to_string(centre.x()) + " " +
                         std::to_string(centre.y()))
                            .c_str()),
            0);
  ASSERT_TRUE(test::runEventsUntil([] { return QToolTip::isVisible(); }));
  EXPECT_EQ(QToolTip::text(), "Keep taking screenshots, then redact them together");
  // The tooltip is a window of its own that the X server maps, found in the
  // server's window tree by its place and size.
  QWidget* tooltip = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->inherits("QTipLabel") && window->isVisible()) tooltip = window;
  }
  ASSERT_NE(tooltip, nullptr);
  const QRect tip = tooltip->geometry();
  const std::string placement = std::to_string(tip.width()) + "x" + std::to_string(tip.height()) + "+" +
                                std::to_string(tip.x()) + "+" + std::to_string(tip.y());
  EXPECT_TRUE(test::runEventsUntil([&] { return viewableWindowAt(placement); })) << "no viewable window " << placement;
  ASSERT_EQ(std::system("xdotool mousemove 5 700"), 0);
}

TEST_F(NotchViewsX11, PileCardMatchesItsGoldenImage) {
  for (const char* name : {"a.pdf", "b.png", "c.png"}) {
    pile_.add({Uuid::random(), std::filesystem::path("/tmp/notch-x11") / name, name[2] == 'p' && name[3] == 'n',
               false});
  }
  show(NotchPhase::pile());
  const QImage shot = composited(QStringLiteral("pile.png"));
  ASSERT_FALSE(shot.isNull()) << "the compositor never showed the panel";
  EXPECT_LE(differingShare(shot, QStringLiteral("pile.png")), 0.01);
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/welcome/WelcomeWindowController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "app/theme/Theme.h"
#include "app/welcome/StepRow.h"
#include "app/welcome/TintedGlyph.h"
#include "app/welcome/WelcomeTexts.h"
#include "app/welcome/WelcomeView.h"
#include "support/WelcomeHarness.h"

namespace velquin {
namespace {

using test::Status;

class WelcomeWindowTest : public ::testing::Test, public test::WelcomeHarness {
 protected:
  // The base classes are built before the member controller_, so the harness's doubles already
  // exist when services() hands them to the controller. Every field a test sets before show(),
  // such as status_, missing_, refused_ or holdStatus_, is what the controller then sees.
  WelcomeWindowTest() : controller_(services()) {}

  // Shows the window and waits until it is the active one, as a user's click would make it.
  void showActive() {
    controller_.show();
    settle();
    QWidget& window = controller_.window();
    QCoreApplication::processEvents();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  // isVisibleTo asks whether the widget would show whenever the window shows. It gives the same
  // answer before the window is exposed on screen.
  bool shown(QWidget& widget) { return widget.isVisibleTo(&controller_.window()); }
  StepRow& row(std::size_t index) { return controller_.view().row(index); }

  WelcomeWindowController controller_;
};

TEST_F(WelcomeWindowTest, FirstShowingIsCentredWithFiveToDoRows) {
  // With holdStatus_ set, the status probe stores its answers in held_ instead of answering, so
  // every row stays in its before-poll state.
  holdStatus_ = true;
  controller_.show();
  QWidget& window = controller_.window();
  EXPECT_EQ(window.windowTitle(), "Welcome to Velquin");
  EXPECT_EQ(window.width(), 560);
  // The width is fixed at 560, and the height is whatever the view asks for at that width.
  EXPECT_EQ(window.height(), controller_.view().heightForWidth(560));
  EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "the window cannot be resized";
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  // The frame's centre may lie at most 40 pixels from the centre of the screen's available area,
  // counting horizontal plus vertical distance.
  EXPECT_LE((window.frameGeometry().center() - available.center()).manhattanLength(), 40);
  for (std::size_t index = 0; index < welcomeRowCount; ++index) {
    EXPECT_EQ(row(index).icon().glyph(), Glyph::circle) << index;
    EXPECT_EQ(row(index).icon().accessibleName(), "To do");
    EXPECT_TRUE(shown(row(index).button()));
    EXPECT_FALSE(shown(row(index).note()));
  }
  // Row 2 alone carries folder labels, three of them, and each shows the minus glyph until a
  // folder is listed.
  EXPECT_TRUE(shown(row(2).folderLabels()));
  EXPECT_EQ(row(2).folderLabels().findChildren<TintedGlyph*>().size(), 3);
  for (TintedGlyph* label : row(2).folderLabels().findChildren<TintedGlyph*>()) {
    EXPECT_EQ(label->glyph(), Glyph::minus);
  }
  EXPECT_FALSE(shown(row(0).folderLabels()));
  EXPECT_FALSE(shown(controller_.view().problem()));
}

TEST_F(WelcomeWindowTest, HeaderShowsTheProgramIcon) {
  holdStatus_ = true;
  controller_.show();
  std::vector<QImage> icons;
  for (const QLabel* label : controller_.window().findChildren<QLabel*>()) {
    // The header icon is picked out as the only 64 by 64 label that holds a pixmap.
    if (label->size() == QSize(64, 64) && !label->pixmap().isNull()) icons.push_back(label->pixmap().toImage());
  }
  ASSERT_EQ(icons.size(), 1u);
  int opaque = 0;
  for (int y = 0; y < icons.front().height(); ++y) {
    for (int x = 0; x < icons.front().width(); ++x) opaque += qAlpha(icons.front().pixel(x, y)) == 255 ? 1 : 0;
  }
  // The test counts fully opaque pixels. For a 64 by 64 image, more than 1365 of its 4096 pixels
  // must be opaque.
  EXPECT_GT(opaque, icons.front().width() * icons.front().height() / 3) << "the icon's page fills much of its square";
}

TEST_F(WelcomeWindowTest, FootnoteStandsOnTheBaselineOfDone) {
  holdStatus_ = true;
  controller_.show();
  settle();
  QWidget& window = controller_.window();
  QLabel* footnote = nullptr;
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (label->text() == WelcomeTexts::footnote) footnote = label;
  }
  ASSERT_NE(footnote, nullptr);
  const QPushButton& done = controller_.view().doneButton();
  const QFontMetrics noteMetrics(footnote->font());
  const QFontMetrics doneMetrics(done.font());
  // The footnote's baseline is the top of its contents in window coordinates plus the ascent of
  // its font.
  const int noteBaseline = footnote->mapTo(&window, footnote->contentsRect().topLeft()).y() + noteMetrics.ascent();
  // The button's text is taken as vertically centred. For a 32-pixel button, a font 16 high and an
  // ascent of 12, the baseline lies 8 + 12 = 20 pixels below the button's top.
  const int doneBaseline =
      done.mapTo(&window, QPoint(0, 0)).y() + (done.height() - doneMetrics.height()) / 2 + doneMetrics.ascent();
  // One pixel of slack covers the integer halving in the centring.
  EXPECT_NEAR(noteBaseline, doneBaseline, 1);
}

TEST_F(WelcomeWindowTest, AllowWithoutANotificationServiceAndAMissingDesktopSayWhatIsWrong) {
  // status_ keeps its default, notDetermined. The lister answers missing for any folder named
  // "desktop".
  missing_ = {"desktop"};
  controller_.show();
  settle();
  row(0).button().click();
  settle();
  EXPECT_TRUE(shown(row(0).note()));
  EXPECT_EQ(row(0).note().text(), WelcomeTexts::noNotificationService);
  EXPECT_TRUE(shown(row(0).button())) << "it can be asked again once a service runs";

  row(2).button().click();
  settle();
  EXPECT_EQ(row(2).icon().accessibleName(), "Not found");
  EXPECT_TRUE(shown(row(2).note()));
  EXPECT_EQ(row(2).note().text(), "Desktop folder not found");
  EXPECT_FALSE(shown(row(2).button()));
  // The problem label is kept for the sample. Folder trouble shows only in row 2's note.
  EXPECT_FALSE(controller_.view().problem().isVisibleTo(&controller_.window()));
  controller_.window().grab().save(QStringLiteral(VELQUIN_BUILD_DIR "/welcome-no-service-missing-desktop.png"));
}

TEST_F(WelcomeWindowTest, RowsFollowThePollAndTheirButtonsRunTheActions) {
  // An authorized status completes row 0 on the first poll. Listing the desktop folder answers
  // unreadable.
  status_ = Status::authorized;
  refused_ = {"desktop"};
  controller_.show();
  settle();
  EXPECT_EQ(row(0).icon().glyph(), Glyph::checkmarkCircleFill);
  EXPECT_FALSE(shown(row(0).button()));

  row(2).button().click();
  settle();
  EXPECT_EQ(row(2).icon().glyph(), Glyph::exclamationmarkCircleFill);
  EXPECT_EQ(row(2).icon().accessibleName(), "Can't be read");
  EXPECT_TRUE(shown(row(2).note()));
  EXPECT_EQ(row(2).note().text(), "Desktop folder can't be read");
  EXPECT_FALSE(shown(row(2).button())) << "nothing here can make the folder readable";

  row(1).button().click();
  settle();
  // registered counts calls to registerItem on the fake login item.
  EXPECT_EQ(login_.registered, 1);
  EXPECT_FALSE(shown(row(1).button()));

  // A nonzero sampleError_ makes the sample action throw SampleError with that error number. No
  // settle() follows the click, so the problem label is filled during the click itself.
  sampleError_ = ENOENT;
  row(4).button().click();
  QLabel& problem = controller_.view().problem();
  EXPECT_TRUE(shown(problem));
  EXPECT_EQ(problem.text(), "Couldn't prepare the sample: No such file or directory");
  EXPECT_EQ(problem.palette().color(QPalette::WindowText), orangeColor());
  // The window keeps the content's height for width 560, even after the problem label adds a line.
  EXPECT_EQ(controller_.window().height(), controller_.view().heightForWidth(560))
      << "the window follows its content's height";
}

TEST_F(WelcomeWindowTest, ReturnPressesDoneWhichHidesTheWindowAndStopsThePoll) {
  showActive();
  QWidget& window = controller_.window();
  ASSERT_TRUE(window.isVisible());
  // Return presses Done, which both hides the window and cancels the poll.
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(controller_.model().polling().isCancelled());
  const int reads = statusReads_;
  // The virtual clock is moved forward and the queued work is run. The status read count must not
  // change, which shows that no poll is left.
  clock_.advance(10);
  settle();
  EXPECT_EQ(statusReads_, reads);

  showActive();
  // Showing the window again reads the status once, straight away.
  EXPECT_EQ(statusReads_, reads + 1);
  QTest::keyClick(&window, Qt::Key_Enter);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(WelcomeWindowTest, ShowingAVisibleWindowKeepsItsPlaceAndRestartsThePoll) {
  controller_.show();
  settle();
  QWidget& window = controller_.window();
  // The window is moved by (37, 23) so the test can tell whether a second show() moves it back to
  // centre.
  window.move(window.pos() + QPoint(37, 23));
  const QPoint moved = window.pos();
  const int reads = statusReads_;
  controller_.show();
  settle();
  EXPECT_EQ(window.pos(), moved);
  // A show() on a visible window leaves its position alone but restarts the poll, which reads the
  // status one more time.
  EXPECT_EQ(statusReads_, reads + 1);
}

}  // namespace
}  // namespace velquin

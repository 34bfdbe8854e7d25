// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/core/NotchModel.h"
#include "app/core/Pile.h"
#include "app/platform/MotionPreference.h"
#include "app/review/ReviewModel.h"
#include "app/theme/PillButton.h"
#include "app/theme/Spinner.h"
#include "app/theme/Theme.h"
#include "app/tray/TrayView.h"
#include "app/views/CardStack.h"
#include "app/views/CountLine.h"
#include "app/views/LineText.h"
#include "app/views/NotchContentView.h"
#include "app/views/PileEarsView.h"
#include "app/views/PileView.h"
#include "app/views/SpringCurve.h"
#include "app/views/StatusRow.h"
#include "tests/app/support/QtTestApplication.h"
#include "tests/app/support/RenderProbe.h"
#include "tests/app/support/ReviewFixtures.h"
#include "tests/app/views/NotchSources.h"
#include "tests/app/views/TestGeometries.h"

namespace velquin {
namespace {

// Each item gets a fresh random id and a path under /tmp, which nothing here creates. The third
// field carries the screenshot flag.
Pile::Item pileItem(const std::string& name, bool screenshot) {
  return {Uuid::random(), std::filesystem::path("/tmp/notch-overlays") / name, screenshot, false};
}

// A 40 by 30 opaque fill, used as a thumbnail whose colour the tests can look for in the render.
QImage solid(QColor color) {
  QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
  image.fill(color);
  return image;
}

// Each channel may be up to 7, so antialiased near-black pixels still count as black. Alpha is not
// looked at.
bool isBlack(QRgb pixel) { return qRed(pixel) < 8 && qGreen(pixel) < 8 && qBlue(pixel) < 8; }

// Renders without saving a file. The roll test uses it for its many intermediate frames.
QImage renderAlone(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// The height in `box` about which the ink lies, each row weighted by its ink.
double inkCentre(const QImage& image, const QRect& box, const std::function<double(QColor)>& ink) {
  // Example: a box with ink weight 100 on row 10 and 300 on row 12 gives (1000 + 3600) / 400 =
  // 11.5. An inkless box gives -1.
  double total = 0;
  double moment = 0;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      const double weight = ink(image.pixelColor(x, y));
      total += weight;
      moment += weight * y;
    }
  }
  return total > 0 ? moment / total : -1;
}

// The first millisecond at which `spring` reaches `value`.
int firstMsReaching(const SpringCurve& spring, double value) {
  // Steps one millisecond at a time, passing seconds to the spring. The loop ends only if the
  // curve reaches value, so the callers use 0.25 and 0.75.
  int ms = 0;
  while (spring.at(ms / 1000.0) < value) ++ms;
  return ms;
}

// The fixture shares one TestNotchSources across a test. pile_ refers to its pile, so items added
// by a test are the ones the view sees.
class NotchOverlaysTest : public ::testing::Test {
 protected:
  NotchOverlaysTest() { test::ensureApplication<QApplication>(); }

  // Builds a new model and view for the phase, settles the animations, and sizes the view with the
  // same 24 px margins as the content-view tests. It shows the view and processes events so that
  // layout and overlay geometry are in place before the test reads them.
  NotchContentView& show(const NotchPhase& phase, const NotchGeometry& geometry = pillGeometry()) {
    model_ = std::make_unique<NotchModel>(geometry);
    view_ = std::make_unique<NotchContentView>(*model_, world_.motion, world_.sources());
    model_->setPhase(phase);
    settle();
    const QSizeF content = NotchLook::of(phase.kind(), geometry).contentSize();
    view_->resize(content.toSize() + QSize(48, 24));
    view_->show();
    QCoreApplication::processEvents();
    return *view_;
  }

  // processEvents runs first so that queued work can start its animations. Each of the four
  // animations that is running is then set to its end. Animations that are stopped are left alone.
  void settle() {
    QCoreApplication::processEvents();
    for (QVariantAnimation* animation : {&view_->phaseAnimation(), &view_->fadeAnimation(),
                                         &view_->recoilAnimation(), &view_->shakeAnimation()}) {
      if (animation->state() == QAbstractAnimation::Running) animation->setCurrentTime(animation->duration());
    }
  }

  QImage render(const QString& name) {
    QImage image(view_->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view_->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    image.save(QStringLiteral(VELQUIN_BUILD_DIR "/notch-overlay-%1.png").arg(name));
    return image;
  }

  // EXPECT_NE is used here because gtest's ASSERT macros can only be used in functions that return
  // void.
  template <typename T>
  T& child(const char* name) {
    T* found = view_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }

  // world_ is declared before pile_, so the reference binds to a member that has already been
  // constructed.
  TestNotchSources world_;
  Pile& pile_ = world_.pile;
  std::unique_ptr<NotchModel> model_;
  std::unique_ptr<NotchContentView> view_;
};

// The status row starts at x 58 (24 margin, 14 flare and 20 inset) and spans 360 - 40 by 136 - 22.
// Adding two files switches the title and note. The accessible name joins them with a comma.
TEST_F(NotchOverlaysTest, HoveringRowFollowsThePile) {
  NotchContentView& view = show(NotchPhase::hovering());
  auto* row = dynamic_cast<StatusRow*>(view.overlay());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->content().title, "Drop to redact");
  EXPECT_TRUE(row->shownNote().isEmpty());
  const QImage image = render("hovering");
  const QRect title = row->titleBox().translated(row->pos()).toAlignedRect();
  // Counts non-black pixels inside the title's box to show that its text is actually drawn.
  int lit = 0;
  for (int y = title.top(); y <= title.bottom(); ++y) {
    for (int x = title.left(); x <= title.right(); ++x) lit += isBlack(image.pixel(x, y)) ? 0 : 1;
  }
  EXPECT_GT(lit, 20);
  EXPECT_EQ(row->geometry(), QRect(24 + 14 + 20, 0, 360 - 40, 136 - 22));

  pile_.add(pileItem("a.pdf", false));
  pile_.add(pileItem("b.pdf", false));
  EXPECT_EQ(row->content().title, "Drop to add");
  EXPECT_EQ(row->shownNote(), QStringList{"2 files waiting"});
  EXPECT_EQ(view.accessibleName(), "Drop to add, 2 files waiting");
}

// Looks for an exact orangeColor pixel anywhere in the render. A long failed name is then
// shortened in the middle with U+2026, keeping its start and its extension. The failure note is
// cut to two lines, but a working note is not, and the row then shows a spinner.
TEST_F(NotchOverlaysTest, RejectedShowsTheOrangeGlyphAndLongTitlesKeepBothEnds) {
  show(NotchPhase::rejected());
  const QImage image = render("rejected");
  bool orange = false;
  for (int y = 0; y < image.height() && !orange; ++y) {
    for (int x = 0; x < image.width() && !orange; ++x) orange = image.pixelColor(x, y) == orangeColor();
  }
  EXPECT_TRUE(orange);

  const QString name = QStringLiteral("Quarterly report for the board, final draft with all the appendices.pdf");
  model_->setPhase(NotchPhase::failed(name, QStringLiteral("The file could not be read. ").repeated(6)));
  auto* row = dynamic_cast<StatusRow*>(view_->overlay());
  ASSERT_NE(row, nullptr);
  const QString shown = row->shownTitle();
  EXPECT_TRUE(shown.startsWith("Quarterly")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("appendices.pdf")) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QChar(0x2026)));
  EXPECT_EQ(row->shownNote().size(), 2);

  model_->setPhase(NotchPhase::working(QStringLiteral("Reading"), QStringLiteral("The file could not be read. ").repeated(6)));
  EXPECT_GT(row->shownNote().size(), 2);  // the working note has no line limit
  EXPECT_NE(row->spinner(), nullptr);
  EXPECT_FALSE(row->spinner()->isHidden());
}

// The three clicks must reach onOfferChoice as redact, takeMore and dismiss, in that order. A file
// offer shows only the file's name. A long name is shortened in the middle, and the card it
// replaces is gone.
TEST_F(NotchOverlaysTest, OfferCardNamesTheFileOrTheClipboardAndAnswersThroughTheModel) {
  show(NotchPhase::offer(ScreenshotOffer::clipboard(4)));
  std::vector<NotchModel::OfferChoice> answers;
  model_->onOfferChoice = [&](NotchModel::OfferChoice choice) { answers.push_back(choice); };
  render("offer-clipboard");
  EXPECT_EQ(child<LineText>("offerSubtitle").text(), "Copied: the redacted copy will replace it");
  EXPECT_EQ(child<LineText>("offerSubtitle").property("text").toString(), "Copied: the redacted copy will replace it");
  auto& takeMore = child<PillButton>("offerTakeMore");
  EXPECT_EQ(takeMore.toolTip(), "Keep taking screenshots, then redact them together");
  EXPECT_EQ(takeMore.focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(takeMore.shortcut().isEmpty());
  QTest::mouseClick(&child<PillButton>("offerRedact"), Qt::LeftButton);
  QTest::mouseClick(&takeMore, Qt::LeftButton);
  QTest::mouseClick(&child<PillButton>("offerNotNow"), Qt::LeftButton);
  using Choice = NotchModel::OfferChoice;
  EXPECT_EQ(answers, (std::vector<Choice>{Choice::redact, Choice::takeMore, Choice::dismiss}));

  model_->setPhase(NotchPhase::offer(ScreenshotOffer::file("/home/ann/Pictures/Screenshot from 2024-05-01.png")));
  settle();
  EXPECT_EQ(child<LineText>("offerSubtitle").text(), "Screenshot from 2024-05-01.png");
  EXPECT_EQ(child<LineText>("offerSubtitle").shownText(), "Screenshot from 2024-05-01.png");

  const QString longName = QStringLiteral("Screenshot ") + QString("of a very long window title ").repeated(8) + ".png";
  model_->setPhase(NotchPhase::offer(ScreenshotOffer::file(("/tmp/" + longName).toStdString())));
  settle();
  view_->resize(view_->size());
  const QString shown = child<LineText>("offerSubtitle").shownText();
  EXPECT_TRUE(shown.startsWith("Screenshot of a very")) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("title .png")) << shown.toStdString();
  EXPECT_EQ(view_->findChildren<LineText*>("offerSubtitle").size(), 1);  // the old card is gone
}

// The subtitle shows a file's name as the tray cards do: whole on one line, its
// extension kept, direction controls without effect.
TEST_F(NotchOverlaysTest, OfferSubtitleShowsTheNameInItsSafeOneLineForm) {
  // A right-to-left override, isolates, marks and the Arabic letter mark are removed. Newline and
  // tab are shown as the control pictures U+240A and U+2409. The invalid byte 0xE9 becomes U+FFFD.
  // Hebrew letters are kept as they are.
  const struct {
    std::string path;
    QString shown;
  } cases[] = {
      {"/home/ann/Pictures/scan\u202Egnp.png", QStringLiteral("scangnp.png")},
      {"/home/ann/Pictures/\u2066Screenshot\u2069 \u200Fnote\u061C.png", QStringLiteral("Screenshot note.png")},
      {"/home/ann/Pictures/two\nlines\t.png", QStringLiteral("two\u240Alines\u2409.png")},
      {"/home/ann/Pictures/caf\xE9.png", QStringLiteral("caf\uFFFD.png")},
      {"/home/ann/Pictures/\u05E6\u05D9\u05DC\u05D5\u05DD.png", QStringLiteral("\u05E6\u05D9\u05DC\u05D5\u05DD.png")},
  };
  for (const auto& c : cases) {
    show(NotchPhase::offer(ScreenshotOffer::file(c.path)));
    EXPECT_EQ(child<LineText>("offerSubtitle").text(), c.shown) << c.path;
    EXPECT_EQ(child<LineText>("offerSubtitle").shownText(), c.shown) << c.path;
  }
}

// Six items are added, but the card fans only the last three: item 3 (yellow), item 4 (cyan) and
// 5.pdf. With anchor (32, 28), the oldest shown card turns -14 degrees about (20, 32), and the
// newest sits on the anchor itself.
TEST_F(NotchOverlaysTest, PileCardFansTheLastThreeAndAnswersThroughTheModel) {
  std::vector<Pile::Item> items;
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
  pile_.setThumbnailSource([&](const std::filesystem::path& file, QObject*, std::function<void(QImage)> done) {
    // The first character of the file name is its index. For 5.pdf, '5' - '0' gives 5, which is
    // past the five colours, so done is never called for it.
    const std::size_t index = file.filename().string()[0] - '0';
    if (index < std::size(colours)) done(solid(colours[index]));  // the others never get one
  });
  for (int i = 0; i < 5; ++i) pile_.add(pileItem(std::to_string(i) + ".png", true));
  pile_.add(pileItem("5.pdf", false));  // no thumbnail: its card stays faint
  NotchContentView& view = show(NotchPhase::pile());
  std::vector<bool> answers;
  model_->onPileChoice = [&](bool redact) { answers.push_back(redact); };
  auto* card = dynamic_cast<PileView*>(view.overlay());
  ASSERT_NE(card, nullptr);
  // The redact button counts all six items, not only the three cards shown.
  EXPECT_EQ(child<PillButton>("pileRedact").text(), "Redact 6");
  QTest::mouseClick(&child<PillButton>("pileRedact"), Qt::LeftButton);
  QTest::mouseClick(&child<PillButton>("pileDiscard"), Qt::LeftButton);
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));

  CardStack& stack = card->stack();
  ASSERT_EQ(stack.cards().size(), 3u);
  const auto oldest = CardStack::placement(stack.cards()[0], 1, QPointF(32, 28));
  EXPECT_DOUBLE_EQ(oldest.rotation, -14);
  EXPECT_EQ(oldest.centre, QPointF(20, 32));
  EXPECT_EQ(CardStack::placement(stack.cards()[2], 1, QPointF(32, 28)).centre, QPointF(32, 28));

  const QImage image = render("pile");
  const QPoint origin = stack.mapTo(&view, QPoint(0, 0));
  // The newest card (a file without thumbnail yet) lies upright on top, faint
  // white over the cyan card below; its top-right corner stands alone.
  const QColor topRight = image.pixelColor(origin + QPoint(32 + 23, 28 - 17));
  EXPECT_GT(topRight.red(), 20);
  // Equal red and blue rule out the cyan card below showing through at this corner.
  EXPECT_EQ(topRight.red(), topRight.blue());
  // The oldest shown (item 3, yellow) peeks out at the lower left, turned by
  // -14 degrees about (20, 32): its lower-left corner lands near (0, 56).
  const QColor oldestCorner = image.pixelColor(origin + QPoint(4, 52));
  EXPECT_GT(oldestCorner.red(), 150);
  EXPECT_GT(oldestCorner.green(), 150);
  EXPECT_LT(oldestCorner.blue(), 80);
  EXPECT_TRUE(isBlack(image.pixel(origin + QPoint(60, 52))));  // right of the fan, below the top card
  EXPECT_EQ(view.accessibleName().contains("6 files"), true);
}

// The pile empties when its batch starts; the card, fading out, keeps its texts.
TEST_F(NotchOverlaysTest, AnEmptiedPileLeavesTheFadingCardsTextsAsTheyWere) {
  // takeAll empties the pile, but the button must still read "Redact 2" and the title must keep
  // its text while the card fades.
  for (int i = 0; i < 2; ++i) pile_.add(pileItem(std::to_string(i) + ".png", true));
  NotchContentView& view = show(NotchPhase::pile());
  auto* card = dynamic_cast<PileView*>(view.overlay());
  ASSERT_NE(card, nullptr);
  const QString title = card->title().text();
  EXPECT_EQ(child<PillButton>("pileRedact").text(), "Redact 2");
  pile_.takeAll();
  EXPECT_EQ(child<PillButton>("pileRedact").text(), "Redact 2");
  EXPECT_EQ(card->title().text(), title);
}

// The ears ignore the mouse. The badge is at least 18 wide, filled with accentColor 3 px inside
// its left edge, and holds more than 4 dark pixels for the digit. Adding a sixth file starts the
// roll and updates the accessible name at once.
TEST_F(NotchOverlaysTest, CollectingShowsTheBadgeAndPeekNamesItself) {
  for (int i = 0; i < 5; ++i) pile_.add(pileItem(std::to_string(i) + ".png", false));
  NotchContentView& view = show(NotchPhase::collecting());
  auto* ears = dynamic_cast<PileEarsView*>(view.overlay());
  ASSERT_NE(ears, nullptr);
  EXPECT_TRUE(ears->testAttribute(Qt::WA_TransparentForMouseEvents));
  const QImage image = render("collecting");
  const QRect badge = ears->badgeRect().translated(ears->pos()).toAlignedRect();
  EXPECT_GE(badge.width(), 18);
  EXPECT_EQ(image.pixelColor(badge.left() + 3, badge.center().y()), accentColor());
  int ink = 0;
  for (int y = badge.top(); y <= badge.bottom(); ++y) {
    for (int x = badge.left(); x <= badge.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      ink += pixel.red() < 120 ? 1 : 0;
    }
  }
  EXPECT_GT(ink, 4);  // the digit
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(ears);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->text(QAccessible::Name), "5 files waiting to be redacted. Click to open.");

  pile_.add(pileItem("6.png", false));
  EXPECT_EQ(ears->rollAnimation().state(), QAbstractAnimation::Running);
  EXPECT_EQ(accessible->text(QAccessible::Name), "6 files waiting to be redacted. Click to open.");

  // After moving to peek and settling, the peek overlay names itself. No outgoing overlay is left.
  model_->setPhase(NotchPhase::peek());
  settle();
  QAccessibleInterface* peek = QAccessible::queryAccessibleInterface(view.overlay());
  ASSERT_NE(peek, nullptr);
  EXPECT_EQ(peek->text(QAccessible::Name), "Redacted copy ready. Click to open the tray.");
  EXPECT_EQ(view.outgoingOverlay(), nullptr);
}

// At the roll's start, the digit's ink centre is where it was at rest. At a quarter of the spring
// it is more than 1 px higher, as the old number rises. At three quarters it is more than 1 px
// lower, as the new number comes from below. At the end it is back within 1 px, with different
// pixels for 4 than for 3.
TEST_F(NotchOverlaysTest, ACountChangeRollsTheNewNumberInFromBelowAsTheOldLeavesUpwards) {
  struct Case {
    const char* name;
    NotchPhase phase;
    SpringCurve spring;
    std::function<QVariantAnimation&(QWidget& overlay)> roll;
    // Where the count's first digit is drawn, in the overlay's coordinates.
    std::function<QRect(QWidget& overlay)> digitBox;
    std::function<double(QColor)> ink;
  };
  const std::vector<Case> cases = {
      {"badge", NotchPhase::collecting(), SpringCurve(0.3, 0.6),
       [](QWidget& overlay) -> QVariantAnimation& { return dynamic_cast<PileEarsView&>(overlay).rollAnimation(); },
       [](QWidget& overlay) {
         const QRect badge = dynamic_cast<PileEarsView&>(overlay).badgeRect().toAlignedRect();
         // A 7 px column at the capsule's centre, 1 px in from its top and bottom, so the
         // capsule's own edge adds no ink.
         return QRect(badge.center().x() - 3, badge.top() + 1, 7, badge.height() - 2);  // inside the capsule
       },
       [](QColor pixel) { return 255.0 - pixel.red(); }},  // dark ink on the orange
      {"pile title", NotchPhase::pile(), SpringCurve(0.35, 0.7),
       [](QWidget& overlay) -> QVariantAnimation& { return dynamic_cast<PileView&>(overlay).title().rollAnimation(); },
       [](QWidget& overlay) {
         const CountLine& title = dynamic_cast<PileView&>(overlay).title();
         const QRect line = title.geometry();
         // The box is as wide as the glyph '4' in the title's font, starting at the title's left
         // edge.
         return QRect(line.left(), line.top(), QFontMetrics(title.font()).horizontalAdvance('4'), line.height());
       },
       [](QColor pixel) { return static_cast<double>(pixel.alpha()); }},  // white on nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's items so each case starts from exactly three files.
    pile_.takeAll();
    for (int i = 0; i < 3; ++i) pile_.add(pileItem(std::to_string(i) + ".png", false));
    NotchContentView& view = show(c.phase);
    QWidget& overlay = *view.overlay();
    const QRect digit = c.digitBox(overlay);
    // A 60 px strip just right of the digit, used to check that the words after the number do not
    // move during the roll.
    const QRect words(digit.right() + 1, digit.top(), 60, digit.height());
    const QImage three = renderAlone(overlay);
    const double rest = inkCentre(three, digit, c.ink);

    pile_.add(pileItem("3.png", false));
    QVariantAnimation& roll = c.roll(overlay);
    ASSERT_EQ(roll.state(), QAbstractAnimation::Running);
    // The roll's duration must equal the case's spring duration, so the frames picked with
    // firstMsReaching fall where expected.
    EXPECT_EQ(roll.duration(), c.spring.durationMs());
    roll.setCurrentTime(0);
    EXPECT_NEAR(inkCentre(renderAlone(overlay), digit, c.ink), rest, 0.5);  // the old number, still in place
    roll.setCurrentTime(firstMsReaching(c.spring, 0.25));
    EXPECT_LT(inkCentre(renderAlone(overlay), digit, c.ink), rest - 1);  // mostly the old number, risen
    roll.setCurrentTime(firstMsReaching(c.spring, 0.75));
    const QImage late = renderAlone(overlay);
    EXPECT_GT(inkCentre(late, digit, c.ink), rest + 1);  // mostly the new number, still below
    roll.setCurrentTime(roll.duration());
    EXPECT_NE(roll.state(), QAbstractAnimation::Running);
    const QImage four = renderAlone(overlay);
    EXPECT_NEAR(inkCentre(four, digit, c.ink), rest, 1);  // the new number at rest
    EXPECT_NE(four.copy(digit), three.copy(digit));
    if (c.phase.kind() == NotchPhase::Kind::pile) {
      EXPECT_EQ(dynamic_cast<PileView&>(overlay).title().text(), "4 files");
      EXPECT_EQ(late.copy(words), four.copy(words));  // the words after the number stay put
    }
  }
}

// The tray overlay is inset by the 14 px flare plus 18 on each side, 42 from the top and 16 from
// the bottom. Review uses 18 at the bottom. Review gets no overlay until it has a model, and
// onReviewFocus reports true when it appears and false when the phase goes to idle.
TEST_F(NotchOverlaysTest, TrayAndReviewSitBelowTheZoneWithTheirInsets) {
  NotchContentView& view = show(NotchPhase::tray());
  ASSERT_NE(dynamic_cast<TrayView*>(view.overlay()), nullptr);
  const QRectF body = view.bodyRect();
  EXPECT_EQ(QRectF(view.overlay()->geometry()), body.adjusted(14 + 18, 32 + 10, -(14 + 18), -16));

  std::vector<bool> focus;
  view.onReviewFocus = [&](bool shown) { focus.push_back(shown); };
  model_->setPhase(NotchPhase::review());
  settle();
  EXPECT_EQ(view.overlay(), nullptr);  // no review model yet
  EXPECT_TRUE(focus.empty());
  model_->setReview(std::make_shared<ReviewModel>(testing::plainFiles(1), std::nullopt, std::vector<QString>{},
                                                  testing::RenderProbe::create()->function()));
  settle();
  ASSERT_NE(view.overlay(), nullptr);
  EXPECT_EQ(QRectF(view.overlay()->geometry()), view.bodyRect().adjusted(14 + 18, 42, -(14 + 18), -18));
  model_->setPhase(NotchPhase::idle());
  EXPECT_EQ(focus, (std::vector<bool>{true, false}));
}

// Leaving the offer keeps the old card as the outgoing overlay, which ignores the mouse while it
// fades. Settling removes it.
TEST_F(NotchOverlaysTest, OutgoingOverlayIgnoresTheMouseWhileItFades) {
  NotchContentView& view = show(NotchPhase::offer(ScreenshotOffer::clipboard(1)));
  QWidget* card = view.overlay();
  model_->setPhase(NotchPhase::hovering());
  EXPECT_EQ(view.outgoingOverlay(), card);
  EXPECT_TRUE(card->testAttribute(Qt::WA_TransparentForMouseEvents));
  settle();
  EXPECT_EQ(view.outgoingOverlay(), nullptr);
}

// At 130 ms into the recoil, the body is scaled 1.07 wide and 0.8 high. The live overlay is hidden
// and drawn scaled instead, so the red marker reaches past its live right edge and no longer
// covers its old bottom.
TEST_F(NotchOverlaysTest, RecoilSquashesTheBodyAndDrawsTheTrayScaled) {
  NotchContentView& view = show(NotchPhase::tray());
  auto* marker = new QWidget(view.overlay());
  marker->setAutoFillBackground(true);
  QPalette palette;
  palette.setColor(QPalette::Window, Qt::red);
  marker->setPalette(palette);
  marker->setGeometry(view.overlay()->rect());
  marker->show();
  const QRect live = view.overlay()->geometry();

  model_->setRecoil(true);
  view.recoilAnimation().setCurrentTime(130);
  EXPECT_NEAR(view.scaleNow().width(), 1.07, 1e-9);
  EXPECT_NEAR(view.scaleNow().height(), 0.8, 1e-9);
  EXPECT_TRUE(view.overlay()->isHidden());
  const QImage image = render("recoil");
  const double centre = view.width() / 2.0;
  // Scales the overlay's right edge about the view's centre, then steps 2 px back inside the
  // stretched marker.
  const int wider = static_cast<int>(centre + (live.right() - centre) * 1.07) - 2;
  EXPECT_GT(wider, live.right());
  // The row is the overlay's centre scaled by 0.8 from the top, where the squashed marker now
  // lies.
  const int row = static_cast<int>(live.center().y() * 0.8);
  EXPECT_EQ(image.pixelColor(wider, row), QColor(Qt::red));       // stretched out sideways
  EXPECT_NE(image.pixelColor(live.center().x(), live.bottom() - 2), QColor(Qt::red));  // squashed up

  // Ending the recoil and settling shows the live overlay again.
  model_->setRecoil(false);
  settle();
  EXPECT_FALSE(view.overlay()->isHidden());
}

}  // namespace
}  // namespace velquin

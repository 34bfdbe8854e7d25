// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/platform/ClipboardWriter.h"
#include "app/platform/FileRevealer.h"
#include "app/platform/FileUrls.h"
#include "app/platform/MotionPreference.h"
#include "app/scheduling/VirtualScheduler.h"
#include "app/theme/ElidedText.h"
#include "app/theme/GlyphButton.h"
#include "app/theme/PillButton.h"
#include "app/theme/Spinner.h"
#include "app/theme/Theme.h"
#include "app/tray/DragStarter.h"
#include "app/tray/EntryView.h"
#include "app/tray/FileCard.h"
#include "app/tray/FileDragSource.h"
#include "app/tray/Flight.h"
#include "app/tray/FlightOverlay.h"
#include "app/tray/ThumbnailGenerator.h"
#include "app/tray/Tray.h"
#include "app/tray/TrayView.h"
#include "tests/app/support/TrayTestSupport.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;

// Fixed virtual wall time. Entries are stamped relative to it, so texts such as "30 seconds ago"
// do not depend on the real clock.
const Date noon = Date(Seconds(1797076800.0));  // 2026-12-12 12:00:00 UTC

// Records each drag and may run code while "the drag loop" runs.
class SpyDragStarter final : public DragStarter {
 public:
  // Records the request, then runs duringDrag as if from inside the drag loop. It returns
  // IgnoreAction, so no drop is ever reported.
  Qt::DropAction start(QWidget*, const DragRequest& request) override {
    requests.push_back(request);
    if (duringDrag) duringDrag();
    return Qt::IgnoreAction;
  }

  std::vector<DragRequest> requests;
  std::function<void()> duringDrag;
};

// Five rounds, so that work posted while handling earlier events also runs. DeferredDelete is sent
// explicitly so that objects released with deleteLater are really destroyed, which is what checks
// against nullptr and QPointer rely on.
void settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

// A tray on virtual time with real image files, shown in a 424 x 188 tray view.
class TrayViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::ensureApplication<QApplication>();
    // One fixed font keeps the width checks below the same on every machine.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
  }

  // Seeds the clipboard, so a test can show that nothing was copied by still reading "before".
  void SetUp() override { QGuiApplication::clipboard()->setText("before"); }

  // Writes a solid 360 x 300 PNG into the temporary folder. A failed save is reported but does not
  // stop the test.
  fs::path writeImage(const std::string& name) {
    const fs::path path = fs::path(folder_.path().toStdString()) / name;
    QImage image(360, 300, QImage::Format_RGB32);
    image.fill(QColor(40, 160, 90));
    EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
    return path;
  }

  // Adds an original and its "<stem> redacted.png" copy, made 30 s before the virtual now. This is
  // where the "30 seconds ago" in the summaries comes from.
  TrayEntry add(const std::string& stem, std::vector<std::string> details = {}) {
    TrayEntry entry = test::trayEntry(writeImage(stem + ".png"), writeImage(stem + " redacted.png"),
                                      scheduler_.wallNow() - Seconds(30));
    entry.details = std::move(details);
    test::addAndWait(tray_, entry);
    return entry;
  }

  // Adds count entries one by one, then groups all their ids into a single batch.
  std::vector<TrayEntry> addBatch(int count) {
    std::vector<TrayEntry> made;
    std::vector<Uuid> ids;
    for (int i = 0; i < count; ++i) {
      made.push_back(add("batch " + std::to_string(i)));
      ids.push_back(made.back().id);
    }
    tray_.group(ids);
    return made;
  }

  // Each call replaces the previous view with a new one. spitID names the entry that enters with a
  // flight. Drag starts and ends are recorded in dragChanges_, and the default size is the tray's
  // 424 x 188.
  TrayView& show(std::optional<Uuid> spitID = std::nullopt, QSize size = {424, 188}) {
    view_ = std::make_unique<TrayView>(tray_, spitID, true,
                                       [this](bool dragging) { dragChanges_.push_back(dragging); },
                                       TrayViewServices{scheduler_, revealer_, motion_, dragStarter_});
    view_->resize(size);
    view_->show();
    settle();
    return *view_;
  }

  // Settles first, because a click can replace the entry view through posted events and deferred
  // deletion. Callers must fetch the view again after each such click.
  EntryView& entryView() {
    settle();
    EXPECT_NE(view_->entryView(), nullptr);
    return *view_->entryView();
  }

  static void click(QAbstractButton& button) { QTest::mouseClick(&button, Qt::LeftButton); }

  QList<QUrl> clipboardUrls() const { return QGuiApplication::clipboard()->mimeData()->urls(); }

  QTemporaryDir folder_;
  VirtualScheduler scheduler_{noon};
  FileThumbnailGenerator generator_;
  SystemClipboardWriter clipboard_;
  RecordingFileRevealer revealer_;
  SettableMotionPreference motion_;
  SpyDragStarter dragStarter_;
  // The tray is declared after the services it uses, so it is built after them and destroyed
  // before them. view_ is declared last, so the view is destroyed before the tray it shows.
  Tray tray_{TrayServices{scheduler_, generator_, clipboard_, revealer_, "/nowhere"}};
  std::vector<bool> dragChanges_;
  std::unique_ptr<TrayView> view_;
};

TEST_F(TrayViewTest, EmptyTrayShowsNothing) {
  show();
  EXPECT_EQ(view_->entryView(), nullptr);
  // An empty tray creates no child widgets at all, not merely an empty entry view.
  EXPECT_TRUE(view_->findChildren<QWidget*>().isEmpty());
}

TEST_F(TrayViewTest, SingleEntryShowsCopyRevealAndRemoveOnly) {
  const TrayEntry entry = add("report", {"saved in Velquin's folder"});
  show();
  EntryView& shown = entryView();
  EXPECT_EQ(shown.entry().id, entry.id);
  EXPECT_TRUE(shown.copyButton().isVisible());
  EXPECT_EQ(shown.copyButton().text(), "Copy");
  EXPECT_TRUE(shown.revealButton().isVisible());
  EXPECT_EQ(shown.revealButton().text(), "Show in Folder");
  EXPECT_TRUE(shown.removeButton().isVisible());
  EXPECT_FALSE(shown.copyAllButton().isVisible());
  EXPECT_FALSE(shown.pager().isVisible());

  EXPECT_EQ(shown.originalCard().name(), "report.png");
  EXPECT_EQ(shown.originalCard().caption(), "Original");
  EXPECT_FALSE(shown.originalCard().highlighted());
  EXPECT_EQ(shown.originalCard().dragSource(), nullptr);
  EXPECT_EQ(shown.redactedCard().name(), "report redacted.png");
  EXPECT_EQ(shown.redactedCard().caption(), "Drag to share");
  EXPECT_TRUE(shown.redactedCard().highlighted());
  ASSERT_NE(shown.redactedCard().dragSource(), nullptr);
  // The drag source covers exactly the card's rectangle, so any press on the card can start a
  // drag.
  EXPECT_EQ(shown.redactedCard().dragSource()->geometry(), shown.redactedCard().cardRect().toRect());
  EXPECT_FALSE(shown.redactedCard().image().isNull());
  EXPECT_TRUE(shown.originalCard().labelsShown());

  // With one entry, the summary uses the singular "item".
  EXPECT_EQ(shown.summaryLine().text(), QString::fromUtf8("1 item redacted \u00B7 30 seconds ago"));
  EXPECT_TRUE(shown.notesLine().isVisible());
  EXPECT_EQ(shown.notesLine().text(), "Saved in Velquin's folder");
}

// The note of a copy kept beside a linked folder comes first and says why at its
// start, so the notes line, shortened in its middle at the tray's narrowest width,
// still reads the reason; the other notes keep the line's end.
TEST_F(TrayViewTest, TheLinkedFolderNoteKeepsItsReasonOnTheShortenedLine) {
  // There are three notes, and the linked-folder note comes first. Its long path forces the line
  // to be shortened at 424 px.
  add("report", {"Velquin's folder is a link, so copies are kept in /home/someone/.local/share/Velquin/Redacted-local",
                 "saved in Velquin's folder", "2 not covered"});
  show();
  const QStringList lines = entryView().notesLine().lines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith("Velquin's folder is a link")) << lines[0].toStdString();
  // U+2026 is the ellipsis that marks where the middle was cut.
  EXPECT_TRUE(lines[0].contains(QChar(0x2026))) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith("2 not covered")) << lines[0].toStdString();
  // The tooltip is the only place the whole path can be read.
  EXPECT_TRUE(entryView().notesLine().toolTip().contains("/home/someone/.local/share/Velquin/Redacted-local"))
      << "the folder whole in the tooltip";
}

TEST_F(TrayViewTest, NoDetailsNoNotesLine) {
  add("plain");
  show();
  EXPECT_FALSE(entryView().notesLine().isVisible());
}

TEST_F(TrayViewTest, PagerReadsPlaceAndDisablesChevronsAtTheEnds) {
  // The tray lists newest first, so c is 1, b is 2 and a is 3. Selecting b therefore reads "2/3".
  const std::vector<TrayEntry> entries{add("a"), add("b"), add("c")};  // listed c, b, a
  tray_.setSelectedID(entries[1].id);
  show();
  EntryView* middle = &entryView();
  EXPECT_TRUE(middle->pager().isVisible());
  EXPECT_EQ(middle->pagerLabel().text(), "2/3");
  EXPECT_TRUE(middle->previousButton().isEnabled());
  EXPECT_TRUE(middle->nextButton().isEnabled());

  // A chevron replaces the entry view with a new object, which is checked by comparing pointers.
  // Going previous from b lands on c, the newest.
  click(middle->previousButton());
  EntryView* first = &entryView();
  EXPECT_NE(first, middle);
  EXPECT_EQ(first->entry().id, entries[2].id);
  EXPECT_EQ(first->pagerLabel().text(), "1/3");
  EXPECT_FALSE(first->previousButton().isEnabled());
  EXPECT_TRUE(first->nextButton().isEnabled());

  // Two presses of next reach the last entry. entryView() is fetched again before each press
  // because every press replaces the view.
  click(first->nextButton());
  click(entryView().nextButton());
  EntryView& last = entryView();
  EXPECT_EQ(last.pagerLabel().text(), "3/3");
  EXPECT_TRUE(last.previousButton().isEnabled());
  EXPECT_FALSE(last.nextButton().isEnabled());
}

TEST_F(TrayViewTest, BatchEntryOffersCopyAllAndTheRowFitsTheView) {
  const std::vector<TrayEntry> batch = addBatch(3);
  tray_.setSelectedID(batch[1].id);
  show();
  EntryView& shown = entryView();
  EXPECT_TRUE(shown.copyAllButton().isVisible());
  EXPECT_EQ(shown.copyAllButton().toolTip(), "Copy the 3 copies made together");
  EXPECT_EQ(shown.pagerLabel().text(), "2/3");
  EXPECT_EQ(shown.copyButton().text(), "Copy");
  for (QWidget* item : std::initializer_list<QWidget*>{&shown.copyButton(), &shown.copyAllButton(),
                                                       &shown.revealButton(), &shown.removeButton(),
                                                       &shown.pager()}) {
    // Each control's top-left is mapped into view coordinates, so its whole rectangle can be
    // checked against the 424 x 188 view. Each control must also be no narrower than its size
    // hint.
    const QRect inView(item->mapTo(view_.get(), QPoint(0, 0)), item->size());
    EXPECT_TRUE(view_->rect().contains(inView)) << inView.x() << "," << inView.width();
    EXPECT_GE(item->width(), item->sizeHint().width());
  }
  // The chevron's bottom edge must stay within the view's 188 px height.
  const int nextBottom = shown.nextButton().mapTo(view_.get(), QPoint(0, shown.nextButton().height())).y();
  EXPECT_LE(nextBottom, 188);
  EXPECT_EQ(shown.revealButton().text(), "Show in Folder");
  EXPECT_EQ(shown.copyAllButton().text(), "Copy All");
  EXPECT_EQ(shown.removeButton().text(), "Remove");

  // The wider "Copied" title must not push the pager out of the view.
  click(shown.copyButton());  // "Copied" is wider: the row still fits
  EXPECT_EQ(shown.copyButton().text(), "Copied");
  const QRect pagerInView(shown.pager().mapTo(view_.get(), QPoint(0, 0)), shown.pager().size());
  EXPECT_TRUE(view_->rect().contains(pagerInView));
}

// At the tray's width every button shows its full title, also with the widest
// titles and pager label the row can have; the buttons stay inside the view, in
// order, each as wide as its title needs.
TEST_F(TrayViewTest, TheNarrowestTrayRowShowsEveryTitleInFull) {
  // 3 batch members plus 17 singles make 20 entries. The singles are newest, so they take places 1
  // to 17, and batch[2], batch[1] and batch[0] take 18 to 20. This gives the widest pager labels,
  // "18/20" and "20/20".
  const std::vector<TrayEntry> batch = addBatch(3);
  for (int i = 0; i < 17; ++i) add("single " + std::to_string(i));
  struct Case {
    const char* name;
    Uuid selected;
    bool pressCopy;
    QString pager;
  };
  const Case cases[] = {
      {"first of twenty", batch[2].id, false, "18/20"},
      {"last of twenty", batch[0].id, false, "20/20"},
      {"last of twenty, copied", batch[0].id, true, "20/20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tray_.setSelectedID(c.selected);
    show();
    EntryView& shown = entryView();
    if (c.pressCopy) {
      click(shown.copyButton());
      settle();
    }
    EXPECT_EQ(shown.pagerLabel().text(), c.pager);
    const std::pair<PillButton*, QString> titles[] = {
        {&shown.copyButton(), c.pressCopy ? "Copied" : "Copy"},
        {&shown.copyAllButton(), "Copy All"},
        {&shown.revealButton(), "Show in Folder"},
        {&shown.removeButton(), "Remove"}};
    // right holds the previous button's right edge. Each button must start at or after it, which
    // checks both order and no overlap. The pager must then lie strictly to the right of Remove.
    int right = 0;
    for (const auto& [button, title] : titles) {
      EXPECT_TRUE(button->isVisible()) << title.toStdString();
      EXPECT_EQ(button->text(), title);
      // The minimum width is the title's advance in the design font at size 12, DemiBold.
      EXPECT_GE(button->width(), QFontMetrics(designFont(12, QFont::DemiBold)).horizontalAdvance(title))
          << title.toStdString();
      const QRect inView(button->mapTo(view_.get(), QPoint(0, 0)), button->size());
      EXPECT_TRUE(view_->rect().contains(inView)) << title.toStdString();
      EXPECT_GE(inView.left(), right) << title.toStdString() << ": buttons overlap";
      right = inView.right();
    }
    const QRect pagerInView(shown.pager().mapTo(view_.get(), QPoint(0, 0)), shown.pager().size());
    EXPECT_TRUE(view_->rect().contains(pagerInView));
    EXPECT_GT(pagerInView.left(), right);
  }
}

// The shown entry follows its batch: a member that expires while another is shown
// leaves the help text's count and Copy All's clipboard.
TEST_F(TrayViewTest, TheEntryViewFollowsItsBatchWhenAMemberExpires) {
  // The older entry is two hours old and the others 30 s. A retention of 3600 s later expires only
  // the older one.
  const TrayEntry older = test::trayEntry(writeImage("older.png"), writeImage("older redacted.png"),
                                          scheduler_.wallNow() - Seconds(2 * 3600));
  test::addAndWait(tray_, older);
  const TrayEntry first = add("first");
  const TrayEntry second = add("second");
  tray_.group({older.id, first.id, second.id});
  tray_.setSelectedID(first.id);
  show();
  EntryView& shown = entryView();
  EXPECT_EQ(shown.copyAllButton().toolTip(), "Copy the 3 copies made together");

  tray_.setRetention(3600);  // the older copy is past it
  settle();
  ASSERT_EQ(tray_.list().entries().size(), 2u);
  // Expiry of a batch member updates the shown view in place rather than replacing it.
  ASSERT_EQ(view_->entryView(), &shown) << "the same entry stays shown";
  EXPECT_TRUE(shown.copyAllButton().isVisible());
  EXPECT_EQ(shown.copyAllButton().toolTip(), "Copy the 2 copies made together");
  click(shown.copyAllButton());
  QList<QUrl> copied = clipboardUrls();
  // Both lists are sorted because the order of URLs on the clipboard is not checked.
  std::sort(copied.begin(), copied.end());
  QList<QUrl> expected{QUrl::fromLocalFile(QString::fromStdString(first.redacted.string())),
                       QUrl::fromLocalFile(QString::fromStdString(second.redacted.string()))};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(copied, expected);

  // Removing second leaves first alone in the batch, so Copy All hides.
  tray_.remove(second);
  settle();
  EXPECT_FALSE(shown.copyAllButton().isVisible()) << "one member left: no Copy All";
}

TEST_F(TrayViewTest, CopiedLastsOnePointFourSecondsAfterTheFirstPress) {
  const TrayEntry entry = add("report");
  show();
  EntryView& shown = entryView();
  click(shown.copyButton());
  EXPECT_EQ(shown.copyButton().text(), "Copied");
  EXPECT_EQ(clipboardUrls(), QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(entry.redacted.string()))});
  scheduler_.advance(0.5);
  click(shown.copyButton());  // a second press leaves the first reset running
  scheduler_.advance(0.89);
  EXPECT_EQ(shown.copyButton().text(), "Copied");
  scheduler_.advance(0.02);
  EXPECT_EQ(shown.copyButton().text(), "Copy");
}

TEST_F(TrayViewTest, PagingAwayAndBackShowsCopyAgain) {
  add("a");
  add("b");
  show();
  click(entryView().copyButton());
  EXPECT_EQ(entryView().copyButton().text(), "Copied");
  // Paging away and back builds a new entry view, so the copied state is not carried over.
  click(entryView().nextButton());
  click(entryView().previousButton());
  EXPECT_EQ(entryView().copyButton().text(), "Copy");
  EXPECT_FALSE(entryView().copied());
}

// With every member's copy missing, Copy All leaves the clipboard at "before" and keeps its title.
// The button still stays enabled.
TEST_F(TrayViewTest, CopyAllOfOnlyMissingMembersCopiesNothingAndSaysSo) {
  const std::vector<TrayEntry> batch = addBatch(3);
  show();
  for (const TrayEntry& entry : batch) fs::remove(entry.redacted);
  tray_.refreshMissing();
  EntryView& shown = entryView();
  click(shown.copyAllButton());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  EXPECT_EQ(shown.copyAllButton().text(), "Copy All");
  EXPECT_TRUE(shown.copyAllButton().isEnabled());
}

TEST_F(TrayViewTest, CopyAllWithOneMissingMemberCopiesTheOthers) {
  const std::vector<TrayEntry> batch = addBatch(3);
  show();
  fs::remove(batch[0].redacted);
  tray_.refreshMissing();
  EntryView& shown = entryView();
  click(shown.copyAllButton());
  // With one of three copies removed, only the other two URLs are copied.
  EXPECT_EQ(clipboardUrls().size(), 2);
  EXPECT_TRUE(shown.copyAllButton().text() == "Copied");
}

TEST_F(TrayViewTest, MissingCopyCannotBeCopiedShownOrDragged) {
  const TrayEntry entry = add("gone");
  show();
  fs::remove(entry.redacted);
  tray_.refreshMissing();
  EntryView& shown = entryView();
  EXPECT_EQ(shown.redactedCard().caption(), "Moved or deleted");
  EXPECT_FALSE(shown.redactedCard().highlighted());
  EXPECT_EQ(shown.redactedCard().dragSource(), nullptr);
  EXPECT_FALSE(shown.copyButton().isEnabled());
  EXPECT_FALSE(shown.revealButton().isEnabled());
  // The buttons are disabled, so these clicks must neither copy, nor reveal, nor change the title.
  click(shown.copyButton());
  click(shown.revealButton());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  EXPECT_TRUE(revealer_.calls().empty());
  EXPECT_EQ(shown.copyButton().text(), "Copy");
}

// The copy revealed is the shown one, the older entry, not the newest. It is revealed as a
// one-path call.
TEST_F(TrayViewTest, ShowInFolderRevealsTheShownCopy) {
  const TrayEntry older = add("older");
  add("newer");
  tray_.setSelectedID(older.id);
  show();
  click(entryView().revealButton());
  ASSERT_EQ(revealer_.calls().size(), 1u);
  EXPECT_EQ(revealer_.calls()[0], std::vector<fs::path>{older.redacted});
}

// After show, the original card's labels appear between 0.24 s and 0.26 s, and the redacted card's
// between 0.26 s and 0.31 s.
TEST_F(TrayViewTest, EnteringCopysLabelsWaitForTheirDelay) {
  const TrayEntry entry = add("fresh");
  show(entry.id);
  EntryView& shown = entryView();
  scheduler_.advance(0.24);
  EXPECT_FALSE(shown.originalCard().labelsShown());
  EXPECT_FALSE(shown.redactedCard().labelsShown());
  scheduler_.advance(0.02);
  EXPECT_TRUE(shown.originalCard().labelsShown());
  EXPECT_FALSE(shown.redactedCard().labelsShown());
  scheduler_.advance(0.05);
  EXPECT_TRUE(shown.redactedCard().labelsShown());
}

// With reduced motion, advance(0) is enough for both labels to show. The card counts as launched
// but has never flown: the trigger is 0, there is no overlay and the card is drawn in place.
TEST_F(TrayViewTest, ReducedMotionRevealsLabelsWithoutDelayAndCardAtRest) {
  motion_.setReduceMotion(true);
  const TrayEntry entry = add("fresh");
  show(entry.id);
  EntryView& shown = entryView();
  scheduler_.advance(0);
  EXPECT_TRUE(shown.originalCard().labelsShown());
  EXPECT_TRUE(shown.redactedCard().labelsShown());
  EXPECT_TRUE(shown.redactedCard().launch().launched());
  EXPECT_EQ(shown.redactedCard().launch().trigger(), 0);
  EXPECT_EQ(shown.redactedCard().overlay(), nullptr);
  EXPECT_TRUE(shown.redactedCard().cardDrawn());
}

// The order of actions is next, remove, previous, remove, remove. Each click goes to the freshly
// fetched view, because remove and the chevrons replace the view. After three removes, no entry
// view is left.
TEST_F(TrayViewTest, RemoveAndChevronsReplaceTheirOwnView) {
  add("a");
  add("b");
  add("c");
  show();
  click(entryView().nextButton());
  click(entryView().removeButton());
  EXPECT_EQ(tray_.list().entries().size(), 2u);
  click(entryView().previousButton());
  click(entryView().removeButton());
  click(entryView().removeButton());
  settle();
  EXPECT_EQ(view_->entryView(), nullptr);
}

// Marking the already shown entry as spit keeps the same view object and launches its card. A
// later tray change does not rebuild it either.
TEST_F(TrayViewTest, SpitIDUpdatesTheShownViewInPlace) {
  const TrayEntry entry = add("fresh");
  show();
  EntryView* before = &entryView();
  view_->setSpitID(entry.id);
  tray_.refreshMissing();
  EXPECT_EQ(&entryView(), before);
  EXPECT_TRUE(before->redactedCard().launch().launched());
}

// The press is at x = 20. A move to 22 (2 px) starts nothing, and 23 (3 px) starts the drag. The
// drag image is 72 x 60, with the 6:5 shape of the 360 x 300 copy, and its hot spot is at its
// centre, 36,30.
TEST_F(TrayViewTest, DragStartsAtThreePixelsWithTheCopyAndItsThumbnail) {
  const TrayEntry entry = add("report");
  show();
  FileDragSource* source = entryView().redactedCard().dragSource();
  ASSERT_NE(source, nullptr);
  QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  QTest::mouseMove(source, QPoint(22, 20));
  EXPECT_TRUE(dragStarter_.requests.empty());
  QTest::mouseMove(source, QPoint(23, 20));
  QTest::mouseMove(source, QPoint(40, 20));
  QTest::mouseRelease(source, Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
  ASSERT_EQ(dragStarter_.requests.size(), 1u);
  const DragRequest& request = dragStarter_.requests[0];
  EXPECT_EQ(request.urls, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(entry.redacted.string()))});
  EXPECT_EQ(request.image.deviceIndependentSize(), QSizeF(72, 60));
  EXPECT_EQ(request.hotSpot, QPoint(36, 30));
  EXPECT_EQ(request.actions, Qt::DropActions(Qt::CopyAction));
  EXPECT_EQ(request.defaultAction, Qt::CopyAction);
  // The drag callback reports true at the start and false once the drag loop returns.
  EXPECT_EQ(dragChanges_, (std::vector<bool>{true, false}));
}

// The copy moved away and the next copy of the same original written under its
// name: the card still offers the drag until the tray looks again, but a drag
// started now carries nothing, and the entry then reads as missing.
TEST_F(TrayViewTest, AnotherEntrysCopyAtTheCopysPathIsNeverDragged) {
  // The copy is renamed away, and the newer entry's copy is written under the same path. The
  // selected entry is the older one, whose file is no longer at that path.
  const TrayEntry entry = add("report");
  const fs::path moved = fs::path(folder_.path().toStdString()) / "moved.png";
  fs::rename(entry.redacted, moved);
  const TrayEntry newer = add("report");
  ASSERT_EQ(newer.redacted, entry.redacted);
  tray_.setSelectedID(entry.id);
  show();
  FileDragSource* source = entryView().redactedCard().dragSource();
  ASSERT_NE(source, nullptr);
  QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  QTest::mouseMove(source, QPoint(40, 20));
  QTest::mouseRelease(source, Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
  // No drag request is made and dragChanges stays empty, so the drag was refused before it
  // started.
  EXPECT_TRUE(dragStarter_.requests.empty());
  EXPECT_TRUE(dragChanges_.empty());
  settle();
  // After settling, only the older entry reads as missing; the newer entry keeps its copy.
  EXPECT_EQ(tray_.missing(), std::set<Uuid>{entry.id});
  EXPECT_EQ(entryView().redactedCard().caption(), "Moved or deleted");
  EXPECT_EQ(entryView().redactedCard().dragSource(), nullptr);
}

// An editor saved over the copy (a new file renamed onto its name): that file is
// dragged.
TEST_F(TrayViewTest, AFileSavedOverTheCopyIsDragged) {
  const TrayEntry entry = add("report");
  show();
  const fs::path saved = fs::path(folder_.path().toStdString()) / ".report.tmp";
  // The new file is copied from the copy and then renamed onto its name, as an editor's save would
  // do.
  fs::copy_file(entry.redacted, saved);
  fs::rename(saved, entry.redacted);
  FileDragSource* source = entryView().redactedCard().dragSource();
  ASSERT_NE(source, nullptr);
  QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  QTest::mouseMove(source, QPoint(40, 20));
  QTest::mouseRelease(source, Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
  EXPECT_EQ(dragStarter_.requests.size(), 1u);
  settle();
  EXPECT_TRUE(tray_.missing().empty());
}

// A copy whose name is not valid UTF-8 is dragged under its own bytes.
TEST_F(TrayViewTest, ANameThatIsNotUtf8IsDraggedUnderItsOwnBytes) {
  // The folder is taken in its file-system bytes. The name adds the single byte 0xE9, which on its
  // own is not valid UTF-8.
  const std::string folder = QFile::encodeName(folder_.path()).toStdString();
  const fs::path copy = folder + "/caf\xe9_r.png";
  fs::copy_file(writeImage("source.png"), copy);
  test::addAndWait(tray_, test::trayEntry(writeImage("caf.png"), copy, scheduler_.wallNow()));
  show();
  FileDragSource* source = entryView().redactedCard().dragSource();
  ASSERT_NE(source, nullptr);
  QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  QTest::mouseMove(source, QPoint(40, 20));
  QTest::mouseRelease(source, Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
  ASSERT_EQ(dragStarter_.requests.size(), 1u);
  ASSERT_EQ(dragStarter_.requests[0].urls.size(), 1);
  // The raw byte is percent-encoded as %E9 in the URL, and localFilePath turns the URL back into
  // the very same path.
  EXPECT_TRUE(dragStarter_.requests[0].urls[0].toEncoded().endsWith("/caf%E9_r.png"));
  EXPECT_EQ(localFilePath(dragStarter_.requests[0].urls[0]), copy);
}

// The entry is 30 s old and retention is 60 s. Inside the drag loop, 120 s pass, so the entry
// expires and its view is deleted while the drag is still running.
TEST_F(TrayViewTest, EntryExpiringDuringTheDragDeletesItsViewSafely) {
  add("report");
  tray_.setRetention(60);
  show();
  // QPointer becomes null when the view is deleted, which lets the test see the deletion without
  // touching a dangling pointer.
  QPointer<EntryView> shown = &entryView();
  dragStarter_.duringDrag = [&] {
    scheduler_.advance(120);
    settle();
    EXPECT_TRUE(shown.isNull());
  };
  FileDragSource* source = shown->redactedCard().dragSource();
  QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  // A 10 px move is past the 3 px threshold, so the drag starts and the spy runs duringDrag.
  QTest::mouseMove(source, QPoint(30, 20));
  EXPECT_TRUE(shown.isNull());
  EXPECT_TRUE(tray_.list().entries().empty());
  EXPECT_EQ(dragChanges_, (std::vector<bool>{true, false}));
  EXPECT_EQ(dragStarter_.requests.size(), 1u);
}

TEST_F(TrayViewTest, FreshCopyFliesFromTheMouthIntoItsSlot) {
  const TrayEntry entry = add("fresh");
  show(entry.id);
  FileCard& card = entryView().redactedCard();
  ASSERT_NE(card.overlay(), nullptr);
  FlightOverlay& overlay = *card.overlay();
  overlay.animation().pause();
  EXPECT_FALSE(card.cardDrawn());
  ASSERT_TRUE(card.launch().slot().has_value());
  const QRectF slot = *card.launch().slot();
  const QPointF start = card.launch().start();
  // The start is the mouth at (212, -10), half of 424 and 10 px above the top, given relative to
  // the slot's centre.
  EXPECT_EQ(start, QPointF(212, -10) - slot.center());
  // The overlay draws in window coordinates, so the expected centre is the slot's centre in the
  // window plus the flight's offset at that time.
  const QPointF slotInWindow = QPointF(view_->mapTo(view_->window(), QPoint(0, 0))) + slot.center();
  for (int ms : {0, 50, 120, 280}) {
    overlay.animation().setCurrentTime(ms);
    const QPointF expected = slotInWindow + flightAt(ms / 1000.0, start).offset;
    EXPECT_NEAR(overlay.drawnCenter().x(), expected.x(), 1e-6) << ms;
    EXPECT_NEAR(overlay.drawnCenter().y(), expected.y(), 1e-6) << ms;
  }
  // At 580 ms the flight is over. The overlay is gone, the card is drawn in its slot and the
  // trigger counts one launch.
  overlay.animation().setCurrentTime(580);
  settle();
  EXPECT_EQ(card.overlay(), nullptr);
  EXPECT_TRUE(card.cardDrawn());
  EXPECT_EQ(card.launch().trigger(), 1);
}

// The notch hides its tray view while it recoils between the copies of a batch:
// the copy entering meanwhile still takes its slot and flies (the flight is drawn
// above the hidden view), and its labels' delay runs from its making.
TEST_F(TrayViewTest, ACopyEnteringWhileTheTrayViewIsHiddenStillFliesAndRevealsItsLabels) {
  const std::vector<TrayEntry> batch = addBatch(2);
  tray_.setSelectedID(batch[1].id);
  QWidget notch;
  // A 536 x 270 parent holds the 424 x 188 tray view at (56, 40), so the flight has room outside
  // the view.
  notch.resize(536, 270);
  auto* trayView = new TrayView(tray_, batch[1].id, true, [](bool) {},
                                TrayViewServices{scheduler_, revealer_, motion_, dragStarter_}, &notch);
  trayView->setGeometry(56, 40, 424, 188);
  notch.show();
  settle();
  // The view is hidden before the next member is selected and spit, just as the notch hides it
  // between copies.
  trayView->hide();
  tray_.setSelectedID(batch[0].id);
  trayView->setSpitID(batch[0].id);
  settle();
  EntryView* entering = trayView->entryView();
  ASSERT_NE(entering, nullptr);
  ASSERT_EQ(entering->entry().id, batch[0].id);
  FileCard& card = entering->redactedCard();
  EXPECT_EQ(card.launch().trigger(), 1) << "launched while the tray view is hidden";
  ASSERT_NE(card.overlay(), nullptr);
  EXPECT_TRUE(card.overlay()->isVisible()) << "the flight shows above the hidden tray view";
  EXPECT_FALSE(card.labelsShown());
  // By 0.31 s both label delays have passed, counted from when the entry was made, even though the
  // view was hidden.
  scheduler_.advance(0.31);
  EXPECT_TRUE(entering->originalCard().labelsShown());
  EXPECT_TRUE(card.labelsShown());
}

// The notch fades the tray view in as it opens (an opacity effect on it): the
// flying card, drawn outside the view, fades in with it rather than showing
// alone on the empty panel.
TEST_F(TrayViewTest, TheFlyingCardFadesInWithTheTray) {
  const TrayEntry entry = add("fresh");
  QWidget notch;
  notch.resize(536, 270);
  auto* trayView = new TrayView(tray_, entry.id, true, [](bool) {},
                                TrayViewServices{scheduler_, revealer_, motion_, dragStarter_}, &notch);
  trayView->setGeometry(56, 40, 424, 188);
  // The effect starts at opacity 0, as if the notch were just beginning to fade the tray in.
  auto* fade = new QGraphicsOpacityEffect(trayView);
  fade->setOpacity(0);
  trayView->setGraphicsEffect(fade);
  notch.show();
  settle();
  ASSERT_NE(trayView->entryView(), nullptr);
  FlightOverlay* overlay = trayView->entryView()->redactedCard().overlay();
  ASSERT_NE(overlay, nullptr);
  overlay->animation().pause();
  for (const int ms : {0, 120, 280}) {
    overlay->animation().setCurrentTime(ms);
    for (const double tray : {0.0, 0.25, 1.0}) {
      fade->setOpacity(tray);
      // For each flight time and tray opacity, the card's shown opacity is the flight's own
      // opacity times the tray's opacity.
      EXPECT_DOUBLE_EQ(overlay->shownOpacity(), flightAt(ms / 1000.0, QPointF()).opacity * tray) << ms << " " << tray;
    }
  }
}

TEST_F(TrayViewTest, UnmeasuredTrayShowsTheCardThenFliesOnceMeasured) {
  const TrayEntry entry = add("fresh");
  // At size 0 the view has no mouth yet, so the card is drawn in its slot at once instead of
  // flying.
  show(entry.id, QSize(0, 0));
  FileCard& card = entryView().redactedCard();
  EXPECT_FALSE(view_->mouth().has_value());
  EXPECT_TRUE(card.cardDrawn());
  view_->resize(424, 188);
  settle();
  // Once measured, the mouth is at half of 424 and 10 px above the top, and the flight launches
  // once.
  EXPECT_EQ(view_->mouth(), QPointF(212, -10));
  EXPECT_EQ(card.launch().trigger(), 1);
  ASSERT_NE(card.overlay(), nullptr);
  EXPECT_FALSE(card.cardDrawn());
}

// No entry is spit here, so neither card flies, even though the shown entry is the one just added.
TEST_F(TrayViewTest, OriginalCardNeverFliesAndOtherEntriesShowAtOnce) {
  const TrayEntry entry = add("fresh");
  add("other");
  tray_.setSelectedID(entry.id);
  show();
  EXPECT_TRUE(entryView().originalCard().cardDrawn());
  EXPECT_TRUE(entryView().redactedCard().cardDrawn());
  EXPECT_EQ(entryView().redactedCard().overlay(), nullptr);
}

// Control characters in a name show as their visible symbols, so the name stays
// on one line with its extension and a short one is not cut.
TEST_F(TrayViewTest, CardsShowControlCharactersAsSymbolsOnOneLine) {
  add("line\nfeed\ttab");
  show();
  EntryView& shown = entryView();
  // The newline shows as U+240A and the tab as U+2409, so the name stays on one line and is short
  // enough not to be cut.
  const QString expected = QString::fromUtf8("line\u240Afeed\u2409tab.png");
  EXPECT_EQ(shown.originalCard().name(), expected);
  EXPECT_EQ(shown.originalCard().shownName(), expected);
  EXPECT_TRUE(shown.redactedCard().shownName().endsWith(".png"));
  EXPECT_FALSE(shown.redactedCard().shownName().contains(QLatin1Char('\n')));
}

TEST_F(TrayViewTest, CardWithoutThumbnailShowsASpinnerAndLongNamesKeepTheirEnds) {
  TrayView& view = show();
  // A card built directly, with no image set, shows a spinner that covers its card rectangle.
  FileCard card(FileCardServices{scheduler_, motion_, dragStarter_}, &view, 0, &view);
  card.show();
  EXPECT_TRUE(card.spinner()->isVisible());
  EXPECT_EQ(card.spinner()->geometry(), card.cardRect().toRect());
  // A 112-character stem is cut in the middle: it keeps its start and its "<b>.png" end, with an
  // ellipsis between them.
  card.setName(QString(112, 'n') + "<b>.png");
  const QString shown = card.shownName();
  EXPECT_TRUE(shown.startsWith("nnn"));
  EXPECT_TRUE(shown.endsWith("<b>.png"));
  EXPECT_TRUE(shown.contains(QChar(0x2026)));
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  // Setting any image hides the spinner.
  card.setImage(image);
  EXPECT_FALSE(card.spinner()->isVisible());
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include <QString>

#include <gtest/gtest.h>

#include <vector>

#include "app/core/ShellTexts.h"

namespace velquin {
namespace {

namespace T = ShellTexts;

// One produced text and the exact text it must equal.
struct TextCase {
  QString actual;
  QString expected;
};

// Reports every mismatch with its index in the list rather than stopping at the first.
void expectAll(const std::vector<TextCase>& cases) {
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
  }
}

// Counts are one-based in the text but zero-based in the arguments, so pageProgress(11, 12) reads
// "Page 12 of 12". redactedSummary uses the singular only for 1, so 0 reads "0 items".
TEST(ShellTexts, StartUpAndPipelineClosures) {
  expectAll({
      {T::redactedSummary(1), "1 item redacted"},
      {T::redactedSummary(0), "0 items redacted"},
      {T::redactedSummary(7), "7 items redacted"},
      {T::redactionFailed("No space left on device"),
       "Couldn't save the redacted copy: No space left on device"},
      {T::shuttingDown(), "Velquin is shutting down"},
      {*T::pageProgress(0, 12), "Page 1 of 12"},
      {*T::pageProgress(11, 12), "Page 12 of 12"},
      {*T::pageProgress(1, 12), "Page 2 of 12"},
      {*T::bandProgress(0, 24), "Part 1 of 24"},
      {*T::bandProgress(23, 24), "Part 24 of 24"},
  });
  // A single page or band, or none, shows no progress text at all.
  EXPECT_EQ(T::pageProgress(0, 1), std::nullopt);
  EXPECT_EQ(T::pageProgress(0, 0), std::nullopt);
  EXPECT_EQ(T::bandProgress(0, 1), std::nullopt);
}

// Notes appear in a fixed order: fallback folder, items not covered, dropped frames. A result with
// none of these gives no notes.
TEST(ShellTexts, DetailNotesInTheirOrder) {
  RedactionResult result;
  EXPECT_TRUE(T::detailNotes(result, SupportedFileKind::image).isEmpty());
  result.savedInFallback = true;
  result.notCoveredCount = 2;
  result.droppedFrames = 2;
  EXPECT_EQ(T::detailNotes(result, SupportedFileKind::image),
            QStringList({"saved in Velquin's folder", "2 not covered", "only the first frame kept"}));
  // The picture note's verb depends on the file kind, "blanked" for a spreadsheet and "removed"
  // for a word document, and it switches to the plural when the count is above 1.
  RedactionResult pictures;
  pictures.removedImages = 2;
  EXPECT_EQ(T::detailNotes(pictures, SupportedFileKind::spreadsheet),
            QStringList{"2 pictures blanked"});
  pictures.removedImages = 1;
  EXPECT_EQ(T::detailNotes(pictures, SupportedFileKind::word), QStringList{"1 picture removed"});
  pictures.removedImages = 3;
  EXPECT_EQ(T::detailNotes(pictures, SupportedFileKind::spreadsheet),
            QStringList{"3 pictures blanked"});
  // With a fallbackReason, the fallback note is capitalised and carries the reason after a colon
  // instead of the plain wording.
  RedactionResult refused;
  refused.savedInFallback = true;
  refused.fallbackReason = "Couldn't move the copy to \"/media/usb/a_r.txt\": Read-only file system";
  EXPECT_EQ(T::detailNotes(refused, SupportedFileKind::text),
            QStringList{"Saved in Velquin's folder: Couldn't move the copy to \"/media/usb/a_r.txt\": "
                        "Read-only file system"});
  EXPECT_EQ(T::linkedAppFolder("/home/a/.local/share/Velquin-local/Redacted"),
            "Velquin's folder is a link, so copies are kept in /home/a/.local/share/Velquin-local/Redacted");
}

// With only one file, readingNote and redactingNote drop the "n of m" part and progressNote drops
// the reading prefix. allFilesFailed shows the reason itself for one file and a count for several.
TEST(ShellTexts, GesturesAndBatchPipeline) {
  expectAll({
      {T::notSupportedLeftOut("notes.xyz"), "notes.xyz (not supported yet)"},
      {T::screenshotFailureTitle(), "Screenshot"},
      {*T::position(1, 3), "2 of 3"},
      {T::readingNote(0, 1), "Reading\u2026"},
      {T::readingNote(1, 3), "Reading 2 of 3\u2026"},
      {T::progressNote(1, 3, "Page 4 of 10"), "Reading 2 of 3 \u00B7 Page 4 of 10"},
      {T::progressNote(0, 1, "Page 2 of 5"), "Page 2 of 5"},
      {T::failedLeftOut("scan.pdf", "This PDF is password-protected"),
       "scan.pdf (This PDF is password-protected)"},
      {T::failedLeftOut("b.txt", "Couldn't read the file"), "b.txt (Couldn't read the file)"},
      {T::allFilesFailed(1, "The file is empty"), "The file is empty"},
      {T::allFilesFailed(3, "The file is empty"), "None of the 3 files could be read."},
      {T::redactingNote(0, 1), "Redacting\u2026"},
      {T::redactingNote(0, 2), "Redacting 1 of 2\u2026"},
      {T::redactingNote(1, 2), "Redacting 2 of 2\u2026"},
      {T::partialFailureTitle(1, 2), "1 of 2 not redacted"},
      {T::noCopyWritten(std::nullopt), "Couldn't save the redacted copy."},
      {T::noCopyWritten(QString("Couldn't save the redacted copy: Disk full")),
       "Couldn't save the redacted copy: Disk full"},
      {T::countLabel(1, true), "1 screenshot"},
      {T::countLabel(2, true), "2 screenshots"},
      {T::countLabel(1, false), "1 file"},
      {T::countLabel(3, false), "3 files"},
      {T::countLabel(1000, false), "1000 files"},
  });
  EXPECT_EQ(T::position(0, 1), std::nullopt);
  // "Reading" is 7 characters, so the ellipsis must be a single U+2026 character, not three dots.
  EXPECT_EQ(T::readingNote(0, 1).size(), 8) << "one U+2026 character";
}

// redactButton shows no count for a single item, so 1 gives just "Redact".
TEST(ShellTexts, NotchRowsCardsAndAccessibility) {
  expectAll({
      {T::dropToRedact(), "Drop to redact"},
      {T::dropToAdd(), "Drop to add"},
      {T::notSupportedYet(), "Not supported yet"},
      {T::waitingNote("2 files"), "2 files waiting"},
      {T::waitingNote("1 screenshot"), "1 screenshot waiting"},
      {T::pileHint(true), "Drop more files, or take screenshots"},
      {T::pileHint(false), "Take more, or drop files here"},
      {T::redactButton(1), "Redact"},
      {T::redactButton(3), "Redact 3"},
      {T::discardButton(), "Discard"},
      {T::offerQuestion(), "Redact this screenshot?"},
      {T::clipboardOfferSubtitle(), "Copied: the redacted copy will replace it"},
      {T::takeMoreButton(), "Take More"},
      {T::takeMoreTooltip(), "Keep taking screenshots, then redact them together"},
      {T::notNowButton(), "Not now"},
      {T::peekAccessibilityLabel(), "Redacted copy ready. Click to open the tray."},
      {T::pileEarsAccessibilityLabel("2 files"), "2 files waiting to be redacted. Click to open."},
  });
}

// The banner body names the fallback folder only when its flag is true; otherwise the copy is next
// to the original.
TEST(ShellTexts, Banners) {
  expectAll({
      {T::oneCopyBannerTitle("Report.pdf", "2 items redacted"), "Report.pdf: 2 items redacted"},
      {T::oneCopyBannerBody(false, "Report_r.pdf"), "Saved next to the original as Report_r.pdf"},
      {T::oneCopyBannerBody(true, "Report_r.pdf"), "Saved in Velquin's folder as Report_r.pdf"},
      {T::severalCopiesBannerTitle("3 files"), "3 files redacted"},
      {T::severalCopiesBannerTitle("2 screenshots"), "2 screenshots redacted"},
      {T::severalCopiesBannerBody(),
       "The copies are in the tray. Click to show them in the file manager."},
      {T::updateBannerTitle("1.4.0"), "Velquin 1.4.0 is available"},
      {T::updateBannerBody(true), "Click to restart Velquin and update."},
      {T::updateBannerBody(false), "Click to see what's new and update."},
  });
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/ShellTexts.h"

#include <QFile>

namespace velquin::ShellTexts {
namespace {

// A single character, appended with no space before it: "Reading…".
const QString kEllipsis = QStringLiteral("\u2026");

QString number(std::int64_t value) { return QString::number(value); }

}  // namespace

// Only a count of exactly 1 is singular, so 0 gives "0 files" and 2 gives "2 screenshots".
QString countLabel(std::int64_t count, bool screenshots) {
  const QString noun = screenshots ? QStringLiteral("screenshot") : QStringLiteral("file");
  if (count == 1) return QStringLiteral("1 ") + noun;
  return number(count) + QLatin1Char(' ') + noun + QLatin1Char('s');
}

// Follows the same plural rule as countLabel, so 0 gives "0 items redacted".
QString redactedSummary(std::int64_t redactedCount) {
  if (redactedCount == 1) return QStringLiteral("1 item redacted");
  return number(redactedCount) + QStringLiteral(" items redacted");
}

// The notes come in a fixed order: where the copy was saved, the regions not covered, dropped
// frames, pictures, then each removedContent text as given. A zero count adds no note.
QStringList detailNotes(const RedactionResult& result, SupportedFileKind kind) {
  QStringList notes;
  // Without a reason the note starts in lowercase. With a reason it starts with a capital and ends
  // with that reason.
  if (result.savedInFallback) {
    notes << (result.fallbackReason.empty()
                  ? QStringLiteral("saved in Velquin's folder")
                  : QStringLiteral("Saved in Velquin's folder: ") + QString::fromStdString(result.fallbackReason));
  }
  if (result.notCoveredCount > 0) {
    notes << number(result.notCoveredCount) + QStringLiteral(" not covered");
  }
  if (result.droppedFrames > 0) notes << QStringLiteral("only the first frame kept");
  // Spreadsheets blank pictures instead of removing them: 1 in a spreadsheet gives "1 picture
  // blanked", and 3 elsewhere give "3 pictures removed".
  if (result.removedImages > 0) {
    notes << number(result.removedImages) + QLatin1Char(' ') +
                 (result.removedImages == 1 ? QStringLiteral("picture")
                                            : QStringLiteral("pictures")) +
                 QLatin1Char(' ') +
                 (kind == SupportedFileKind::spreadsheet ? QStringLiteral("blanked")
                                                         : QStringLiteral("removed"));
  }
  for (const std::string& removed : result.removedContent) notes << QString::fromStdString(removed);
  return notes;
}

std::optional<QString> pageProgress(std::int64_t index, std::int64_t count) {
  // A count of 0 or 1 shows no progress. The index is 0-based and is not checked against count, so
  // index 1 of 12 gives "Page 2 of 12".
  if (count <= 1) return std::nullopt;
  return QStringLiteral("Page ") + number(index + 1) + QStringLiteral(" of ") + number(count);
}

// Follows the same rule as pageProgress with "Part": index 0 of 3 gives "Part 1 of 3".
std::optional<QString> bandProgress(std::int64_t index, std::int64_t count) {
  if (count <= 1) return std::nullopt;
  return QStringLiteral("Part ") + number(index + 1) + QStringLiteral(" of ") + number(count);
}

QString redactionFailed(const QString& reason) {
  return QStringLiteral("Couldn't save the redacted copy: ") + reason;
}

// The path's bytes are decoded the way Qt decodes local file names.
QString linkedAppFolder(const std::filesystem::path& folder) {
  return QStringLiteral("Velquin's folder is a link, so copies are kept in ") + QFile::decodeName(folder.c_str());
}

QString shuttingDown() { return QStringLiteral("Velquin is shutting down"); }

// false means the damaged-file case and true means a failed save, which matches
// settingsNoticeBody.
QString settingsNoticeTitle(bool notSaved) {
  return notSaved ? QStringLiteral("Settings couldn't be saved") : QStringLiteral("Settings couldn't be read");
}

QString settingsNoticeBody(bool notSaved) {
  return notSaved ? QStringLiteral("Your changes last until Velquin quits.")
                  : QStringLiteral("Velquin kept what it could read and set the damaged file aside as "
                                   "settings.json.corrupt.");
}

// Items are joined with ", " in the order given, and an empty list leaves the text ending in ": ".
QString termsLeftOutNoticeBody(const QStringList& leftOut) {
  return QStringLiteral("Velquin kept your other custom terms and left out what isn't text: ") +
         leftOut.join(QStringLiteral(", "));
}

QString notSupportedLeftOut(const QString& fileName) {
  return fileName + QStringLiteral(" (not supported yet)");
}

QString screenshotFailureTitle() { return QStringLiteral("Screenshot"); }

// Used by the reading and progress notes: one item gives nothing, and index 1 of 3 gives "2 of 3".
std::optional<QString> position(std::int64_t index, std::int64_t count) {
  if (count <= 1) return std::nullopt;
  return number(index + 1) + QStringLiteral(" of ") + number(count);
}

// With a single item there is no position, so the text is just "Reading…". Index 0 of 3 gives
// "Reading 1 of 3…".
QString readingNote(std::int64_t index, std::int64_t count) {
  const std::optional<QString> where = position(index, count);
  if (!where) return QStringLiteral("Reading") + kEllipsis;
  return QStringLiteral("Reading ") + *where + kEllipsis;
}

// A single item shows the analyzer's text alone. Otherwise the position comes first: "Reading 2 of
// 3 · <analyzer text>".
QString progressNote(std::int64_t index, std::int64_t count, const QString& analyzerText) {
  const std::optional<QString> where = position(index, count);
  if (!where) return analyzerText;
  return QStringLiteral("Reading ") + *where + QStringLiteral(" \u00B7 ") + analyzerText;
}

QString failedLeftOut(const QString& fileName, const QString& reason) {
  return fileName + QStringLiteral(" (") + reason + QLatin1Char(')');
}

// One file shows its own reason. For several, firstReason is not used: 3 give "None of the 3 files
// could be read."
QString allFilesFailed(std::int64_t fileCount, const QString& firstReason) {
  if (fileCount == 1) return firstReason;
  return QStringLiteral("None of the ") + number(fileCount) +
         QStringLiteral(" files could be read.");
}

// Checks count itself instead of calling position, with the same shape: count 1 gives
// "Redacting…", and index 1 of 5 gives "Redacting 2 of 5…".
QString redactingNote(std::int64_t index, std::int64_t count) {
  if (count <= 1) return QStringLiteral("Redacting") + kEllipsis;
  return QStringLiteral("Redacting ") + number(index + 1) + QStringLiteral(" of ") +
         number(count) + kEllipsis;
}

// There is no plural change, so 1 of 4 gives "1 of 4 not redacted".
QString partialFailureTitle(std::int64_t failedCount, std::int64_t documentCount) {
  return number(failedCount) + QStringLiteral(" of ") + number(documentCount) +
         QStringLiteral(" not redacted");
}

// The first failure's own note is preferred, and the generic sentence appears only when there is
// none.
QString noCopyWritten(const std::optional<QString>& firstFailureNote) {
  if (firstFailureNote) return *firstFailureNote;
  return QStringLiteral("Couldn't save the redacted copy.");
}

QString dropToRedact() { return QStringLiteral("Drop to redact"); }
QString dropToAdd() { return QStringLiteral("Drop to add"); }
QString notSupportedYet() { return QStringLiteral("Not supported yet"); }

QString waitingNote(const QString& pileTitle) { return pileTitle + QStringLiteral(" waiting"); }

QString pileHint(bool holdsDroppedFile) {
  return holdsDroppedFile ? QStringLiteral("Drop more files, or take screenshots")
                          : QStringLiteral("Take more, or drop files here");
}

// Only exactly one item drops the number: 3 gives "Redact 3" and 0 gives "Redact 0".
QString redactButton(std::int64_t itemCount) {
  if (itemCount == 1) return QStringLiteral("Redact");
  return QStringLiteral("Redact ") + number(itemCount);
}

QString discardButton() { return QStringLiteral("Discard"); }
QString offerQuestion() { return QStringLiteral("Redact this screenshot?"); }

QString clipboardOfferSubtitle() {
  return QStringLiteral("Copied: the redacted copy will replace it");
}

QString takeMoreButton() { return QStringLiteral("Take More"); }

QString takeMoreTooltip() {
  return QStringLiteral("Keep taking screenshots, then redact them together");
}

QString notNowButton() { return QStringLiteral("Not now"); }

QString peekAccessibilityLabel() {
  return QStringLiteral("Redacted copy ready. Click to open the tray.");
}

QString pileEarsAccessibilityLabel(const QString& pileTitle) {
  return pileTitle + QStringLiteral(" waiting to be redacted. Click to open.");
}

QString oneCopyBannerTitle(const QString& originalName, const QString& summary) {
  return originalName + QStringLiteral(": ") + summary;
}

// ownedByApp chooses Velquin's folder over the original's folder, and the copy name follows as
// given.
QString oneCopyBannerBody(bool ownedByApp, const QString& copyName) {
  return (ownedByApp ? QStringLiteral("Saved in Velquin's folder as ")
                     : QStringLiteral("Saved next to the original as ")) +
         copyName;
}

QString copyInFolderBannerBody(const QString& folder, const QString& copyName) {
  return QStringLiteral("Saved in ") + folder + QStringLiteral(" as ") + copyName;
}

QString severalCopiesBannerTitle(const QString& batchTitle) {
  return batchTitle + QStringLiteral(" redacted");
}

QString failedBannerTitle(const QString& batchTitle) {
  return batchTitle + QStringLiteral(" not redacted");
}

QString severalCopiesBannerBody() {
  return QStringLiteral("The copies are in the tray. Click to show them in the file manager.");
}

QString updateBannerTitle(const QString& version) {
  return QStringLiteral("Velquin ") + version + QStringLiteral(" is available");
}

// readyToInstall chooses the restart wording; otherwise the text leads to what's new.
QString updateBannerBody(bool readyToInstall) {
  return readyToInstall ? QStringLiteral("Click to restart Velquin and update.")
                        : QStringLiteral("Click to see what's new and update.");
}

}  // namespace velquin::ShellTexts

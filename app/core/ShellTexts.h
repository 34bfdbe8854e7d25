// SPDX-License-Identifier: GPL-3.0-or-later
// Every text the shell composes for the user, in one place.
//
// Numbers are plain decimal without grouping, "…" is U+2026, " · " is a space,
// U+00B7 and a space, apostrophes are U+0027. Positions are 0-based indexes
// shown 1-based. Every function is pure.
#pragma once

#include <QString>

#include <filesystem>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "library/documents/SupportedFileKind.h"
#include "library/redaction/RedactionResult.h"

namespace velquin::ShellTexts {

// Counts and batch titles: "1 screenshot", "3 files".
QString countLabel(std::int64_t count, bool screenshots);

// Redaction results and pipeline notes.
QString redactedSummary(std::int64_t redactedCount);  // "1 item redacted", "7 items redacted"
// "saved in Velquin's folder", or "Saved in Velquin's folder: <reason>" when the
// chosen folder refused the copy, then the other notes.
QStringList detailNotes(const RedactionResult& result, SupportedFileKind kind);
// Told once per run when the standard folder is a symbolic link, before the other
// notes: "Velquin's folder is a link, so copies are kept in <folder>". The reason
// comes first, so a card that shortens the notes in the middle still shows it.
QString linkedAppFolder(const std::filesystem::path& folder);
std::optional<QString> pageProgress(std::int64_t index, std::int64_t count);  // "Page 2 of 12"
std::optional<QString> bandProgress(std::int64_t index, std::int64_t count);  // "Part 2 of 12"
QString redactionFailed(const QString& reason);
QString shuttingDown();

// The banner about the settings file: a damaged file set aside, or a failed save.
QString settingsNoticeTitle(bool notSaved);
QString settingsNoticeBody(bool notSaved);
// The body of that banner when custom terms that are not text were left out:
// "Velquin kept your other custom terms and left out what isn't text: 42, null".
QString termsLeftOutNoticeBody(const QStringList& leftOut);

// Gestures and choices.
QString notSupportedLeftOut(const QString& fileName);  // "notes.xyz (not supported yet)"
QString screenshotFailureTitle();

// The batch pipeline.
std::optional<QString> position(std::int64_t index, std::int64_t count);  // "2 of 3"
QString readingNote(std::int64_t index, std::int64_t count);
QString progressNote(std::int64_t index, std::int64_t count, const QString& analyzerText);
QString failedLeftOut(const QString& fileName, const QString& reason);
QString allFilesFailed(std::int64_t fileCount, const QString& firstReason);
QString redactingNote(std::int64_t index, std::int64_t count);
QString partialFailureTitle(std::int64_t failedCount, std::int64_t documentCount);
QString noCopyWritten(const std::optional<QString>& firstFailureNote);

// The notch's status rows, cards and their accessibility.
QString dropToRedact();
QString dropToAdd();
QString notSupportedYet();
QString waitingNote(const QString& pileTitle);  // "2 files waiting"
QString pileHint(bool holdsDroppedFile);
QString redactButton(std::int64_t itemCount);  // "Redact", "Redact 3"
QString discardButton();
QString offerQuestion();
QString clipboardOfferSubtitle();
QString takeMoreButton();
QString takeMoreTooltip();
QString notNowButton();
QString peekAccessibilityLabel();
QString pileEarsAccessibilityLabel(const QString& pileTitle);

// Notification banners.
QString oneCopyBannerTitle(const QString& originalName, const QString& summary);
QString oneCopyBannerBody(bool ownedByApp, const QString& copyName);
QString copyInFolderBannerBody(const QString& folder, const QString& copyName);  // "Saved in ~/Out as a_r.txt"
QString severalCopiesBannerTitle(const QString& batchTitle);
QString severalCopiesBannerBody();
QString failedBannerTitle(const QString& batchTitle);  // "2 files not redacted"
QString updateBannerTitle(const QString& version);
QString updateBannerBody(bool readyToInstall);

}  // namespace velquin::ShellTexts

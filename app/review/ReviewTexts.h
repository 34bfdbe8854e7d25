// SPDX-License-Identifier: GPL-3.0-or-later
// Every wording of the review screen, as pure functions of the batch, the
// selection and the indices on show; none needs a display.
//
// Counts in headers and summaries include unticked findings; the unlocated count
// ignores ticks. A format label is the upper-cased extension that redacted copies
// also see (OutputNaming::pathExtension of the file name), else "Text" or "Image".
// GIF means a content type that conforms to image/gif. Joined parts use " · ".
// The warning, the unlocated note, the empty state, button titles and fixed
// accessibility texts go through QCoreApplication::translate (context "Review",
// the English text as key); names, summaries, the page bar and the file notes are
// shown as they are. Indices are trusted to lie inside the batch; a document
// without pages reads as "0 pages" and has no page bar.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "library/detection/DetectionCategory.h"
#include "library/documents/AnalyzedDocument.h"
#include "library/documents/Finding.h"
#include "library/review/BatchSelection.h"

namespace velquin::ReviewTexts {

inline const QString kSeparator = QStringLiteral(" \u00B7 ");

// The last component of the document's path in its safe one-line form
// (shownFileName: no direction controls, control characters as visible symbols),
// so that a name such as "report<RLO>fdp.exe<PDF>.pdf" cannot show as
// "report exe.pdf.pdf".
QString fileName(const AnalyzedDocument& document);
bool isGif(const AnalyzedDocument& document);
QString categoryTitle(DetectionCategory category);

// "1 item found", "0 items found", "7 items found".
QString findingCountWording(std::int64_t count);
QString formatLabel(const AnalyzedDocument& document);
QString documentSummary(const AnalyzedDocument& document);
// "Sheet", "Frame" or "Page".
QString pageNoun(const AnalyzedDocument& document);

QString headerTitle(const std::vector<AnalyzedDocument>& documents, const QString& title,
                    const BatchSelection& selection, std::size_t fileIndex);
QString headerSubtitle(const std::vector<AnalyzedDocument>& documents, std::size_t fileIndex);

// "#2", "p. 3", "f. 12", "#1 · Sheet2"; nothing for a single one-page document.
std::optional<QString> locationLabel(const std::vector<AnalyzedDocument>& documents,
                                     const BatchSelection::Item& item);
std::int64_t unlocatedCount(const std::vector<AnalyzedDocument>& documents);

// "Page 2 of 4", "Sheet 2 of 3 · Totals"; nothing below two pages.
std::optional<QString> pageBarText(const AnalyzedDocument& document, std::size_t pageIndex);

QString warningText();
// The spreadsheet or word-processing note of the file on show; nothing for others.
std::optional<QString> fileNote(const AnalyzedDocument& document);
std::optional<QString> unlocatedNote(std::int64_t unlocated);
// "Left out: " and the texts joined with ", ", each in its safe one-line form
// (shownName), so a name's direction controls cannot turn its reason around.
std::optional<QString> leftOutNote(const std::vector<QString>& leftOut);

struct FooterButtons {
  QString cancelTitle;                // "Close" or "Cancel"
  std::optional<QString> redactTitle;  // "Redact", "Redact 3" or none
  bool redactEnabled = false;

  friend bool operator==(const FooterButtons&, const FooterButtons&) = default;
};
FooterButtons footerButtons(std::size_t fileCount, bool hasFindings, std::int64_t selectedCount);

// A finding's matched text on one line: each U+000A becomes a space.
QString oneLineValue(const Finding& finding);
// "IBAN: IT60X…", for a finding's box on the page.
QString boxAccessibleName(const Finding& finding);
// "Phone numbers (4)" shown, "Phone numbers, 4" spoken.
QString categoryRowText(DetectionCategory category, std::size_t count);
QString categoryAccessibleName(DetectionCategory category, std::size_t count);
QString disclosureAccessibleName(bool expanded);
// "invoice.pdf, 2 to cover".
QString tileAccessibleName(const AnalyzedDocument& document, std::int64_t chosen);

QString emptyTitle();
QString emptyHint();

}  // namespace velquin::ReviewTexts

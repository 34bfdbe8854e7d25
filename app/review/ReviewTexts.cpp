// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/review/ReviewTexts.h"

#include <QCoreApplication>
#include <QStringList>

#include "app/core/PathText.h"
#include "library/documents/TypeIdentifier.h"
#include "library/redaction/OutputNaming.h"

namespace velquin::ReviewTexts {

namespace {

// Translated in the "Review" context. n stays −1 for texts without a count, and a count fills %n.
QString tr(const char* key, int n = -1) { return QCoreApplication::translate("Review", key, nullptr, n); }

QString counted(std::int64_t n, const char* one, const char* many) {
  // Only exactly 1 takes the singular: "1 page", "0 pages", "2 pages".
  return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

std::int64_t findingCount(const AnalyzedDocument& document) {
  std::int64_t count = 0;
  // Counts the findings held by the pages, summed over all of them.
  for (const AnalyzedPage& page : document.pages) count += static_cast<std::int64_t>(page.findings.size());
  return count;
}

}  // namespace

QString fileName(const AnalyzedDocument& document) { return shownFileName(document.url); }

bool isGif(const AnalyzedDocument& document) {
  // Decided by the content type, not the file name.
  return TypeIdentifier::conformsTo(document.contentType, QStringLiteral("image/gif"));
}

QString categoryTitle(DetectionCategory category) {
  const std::string_view text = title(category);
  // The view is converted with its explicit size, so it needs no terminating NUL.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString findingCountWording(std::int64_t count) { return counted(count, "item found", "items found"); }

QString formatLabel(const AnalyzedDocument& document) {
  const std::string extension = OutputNaming::pathExtension(document.url.filename().string());
  // Without a file extension, the label falls back on the kind.
  if (!extension.empty()) return QString::fromStdString(extension).toUpper();
  return isTextBased(document.kind) ? QStringLiteral("Text") : QStringLiteral("Image");
}

QString documentSummary(const AnalyzedDocument& document) {
  // Example: a PDF of 3 pages, one of them read by OCR, with 2 findings gives "PDF", "3 pages", "1
  // scanned" and "2 items found", joined by kSeparator. An image shows its count only from 2 pages
  // or frames, and text and word documents show none.
  const auto pages = static_cast<std::int64_t>(document.pages.size());
  QStringList parts;
  switch (document.kind) {
    case SupportedFileKind::image:
      parts << formatLabel(document);
      if (pages >= 2) parts << QString::number(pages) + (isGif(document) ? QStringLiteral(" frames") : QStringLiteral(" pages"));
      break;
    case SupportedFileKind::pdf: {
      parts << QStringLiteral("PDF") << counted(pages, "page", "pages");
      std::int64_t scanned = 0;
      for (const AnalyzedPage& page : document.pages) scanned += page.source == TextSource::ocr ? 1 : 0;
      if (scanned > 0) parts << QString::number(scanned) + QStringLiteral(" scanned");
      break;
    }
    case SupportedFileKind::spreadsheet:
      parts << formatLabel(document) << counted(pages, "sheet", "sheets");
      break;
    case SupportedFileKind::text:
    case SupportedFileKind::word:
      parts << formatLabel(document);
      break;
  }
  parts << findingCountWording(findingCount(document));
  return parts.join(kSeparator);
}

QString pageNoun(const AnalyzedDocument& document) {
  // Spreadsheets count sheets, GIFs frames, and everything else pages.
  if (document.kind == SupportedFileKind::spreadsheet) return QStringLiteral("Sheet");
  return isGif(document) ? QStringLiteral("Frame") : QStringLiteral("Page");
}

QString headerTitle(const std::vector<AnalyzedDocument>& documents, const QString& title,
                    const BatchSelection& selection, std::size_t fileIndex) {
  // A single document shows its file name. A batch shows the title with the selection's finding
  // count. An index outside the batch gives an empty title.
  if (documents.size() < 2) return fileIndex < documents.size() ? fileName(documents[fileIndex]) : QString();
  return title + kSeparator + findingCountWording(selection.findingCount());
}

QString headerSubtitle(const std::vector<AnalyzedDocument>& documents, std::size_t fileIndex) {
  if (fileIndex >= documents.size()) return {};
  const AnalyzedDocument& document = documents[fileIndex];
  // In a batch, the file name comes before the summary so the file on show can be told apart.
  if (documents.size() < 2) return documentSummary(document);
  return fileName(document) + kSeparator + documentSummary(document);
}

std::optional<QString> locationLabel(const std::vector<AnalyzedDocument>& documents,
                                     const BatchSelection::Item& item) {
  QStringList parts;
  // Example: in a batch of 3, a finding of file 1 on page index 2 of a 5-page PDF gives "#2" and
  // "p. 3". A spreadsheet uses its sheet label when it has one. A single-page document alone in
  // the review gives nothing.
  if (documents.size() >= 2) parts << QStringLiteral("#%1").arg(item.file + 1);
  if (item.file >= 0 && static_cast<std::size_t>(item.file) < documents.size()) {
    const AnalyzedDocument& document = documents[static_cast<std::size_t>(item.file)];
    if (document.pages.size() >= 2) {
      const std::int64_t page = item.finding.pageIndex;
      const bool inRange = page >= 0 && static_cast<std::size_t>(page) < document.pages.size();
      if (document.kind == SupportedFileKind::spreadsheet && inRange &&
          document.pages[static_cast<std::size_t>(page)].label) {
        parts << *document.pages[static_cast<std::size_t>(page)].label;
      } else {
        parts << (isGif(document) ? QStringLiteral("f. ") : QStringLiteral("p. ")) + QString::number(page + 1);
      }
    }
  }
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(kSeparator);
}

std::int64_t unlocatedCount(const std::vector<AnalyzedDocument>& documents) {
  std::int64_t count = 0;
  for (const AnalyzedDocument& document : documents) {
    // Adds up each document's unlocated findings across the batch.
    count += static_cast<std::int64_t>(document.unlocatedFindings().size());
  }
  return count;
}

std::optional<QString> pageBarText(const AnalyzedDocument& document, std::size_t pageIndex) {
  // Example: page index 0 of a 4-page document gives "Page 1 of 4", followed by the page's label
  // when it has one. Single pages and indices out of range give nothing.
  if (document.pages.size() < 2 || pageIndex >= document.pages.size()) return std::nullopt;
  QString text = pageNoun(document) + QStringLiteral(" %1 of %2").arg(pageIndex + 1).arg(document.pages.size());
  if (const std::optional<QString>& label = document.pages[pageIndex].label) text += kSeparator + *label;
  return text;
}

QString warningText() { return tr("Detection can miss things. Review before you share."); }

std::optional<QString> fileNote(const AnalyzedDocument& document) {
  const std::int64_t pictures = document.embeddedImageCount;
  // Only spreadsheets and word documents get a note. The picture count is added only when it is
  // not zero, e.g. "1 picture is replaced by a blank."
  if (document.kind == SupportedFileKind::spreadsheet) {
    QString note = QStringLiteral(
        "The copy is an .xlsx: a redacted value is replaced inside the formulas that hold it; a cell whose value "
        "comes from elsewhere keeps only its redacted text. Comments, document properties and embedded files are "
        "not kept; values are also replaced outside cells, in sheet names, charts, lists and pivot caches.");
    if (pictures != 0) {
      note += QLatin1Char(' ') + counted(pictures, "picture is", "pictures are") +
              QStringLiteral(" replaced by a blank.");
    }
    return note;
  }
  if (document.kind == SupportedFileKind::word) {
    QString note = QStringLiteral(
        "The copy is a .docx with this text and its formatting. Pictures, headers, footnotes, "
        "comments and links are not kept.");
    if (pictures != 0) {
      note += QStringLiteral(" This document has ") + counted(pictures, "picture", "pictures") +
              QStringLiteral("; the copy won't.");
    }
    return note;
  }
  return std::nullopt;
}

std::optional<QString> unlocatedNote(std::int64_t unlocated) {
  // Counts under 1 give no note. The count is narrowed to int for the %n form.
  if (unlocated < 1) return std::nullopt;
  const int n = static_cast<int>(unlocated);
  return unlocated == 1
             ? tr("%n item was found in the text but not located on the page: they can't be covered.", n)
             : tr("%n items were found in the text but not located on the page: they can't be covered.", n);
}

std::optional<QString> leftOutNote(const std::vector<QString>& leftOut) {
  if (leftOut.empty()) return std::nullopt;
  QStringList texts;
  // Each name passes through shownName and the names are joined with ", ".
  for (const QString& text : leftOut) texts << shownName(text);
  return QStringLiteral("Left out: ") + texts.join(QStringLiteral(", "));
}

FooterButtons footerButtons(std::size_t fileCount, bool hasFindings, std::int64_t selectedCount) {
  // A batch of two or more always gets the last value true, with a count in the Redact text. A
  // single file without findings gets Close and no Redact text. Otherwise the last value is true
  // only once something is chosen.
  if (fileCount >= 2) return {tr("Cancel"), tr("Redact %n", static_cast<int>(fileCount)), true};
  if (!hasFindings) return {tr("Close"), std::nullopt, false};
  return {tr("Cancel"), tr("Redact"), selectedCount > 0};
}

QString oneLineValue(const Finding& finding) {
  QString value = QString::fromStdU16String(finding.value());
  // Only U+000A is replaced, so other line-break characters stay as they are.
  value.replace(QChar(0x000A), QChar(' '));
  return value;
}

QString boxAccessibleName(const Finding& finding) {
  // The value is used unchanged here, line breaks included.
  return categoryTitle(finding.category()) + QStringLiteral(": ") + QString::fromStdU16String(finding.value());
}

QString categoryRowText(DetectionCategory category, std::size_t count) {
  // The row shows the count in brackets, e.g. "(3)", while the accessible name uses ", 3".
  return categoryTitle(category) + QStringLiteral(" (%1)").arg(count);
}

QString categoryAccessibleName(DetectionCategory category, std::size_t count) {
  return categoryTitle(category) + QStringLiteral(", %1").arg(count);
}

QString disclosureAccessibleName(bool expanded) { return expanded ? tr("Hide items") : tr("Show items"); }

QString tileAccessibleName(const AnalyzedDocument& document, std::int64_t chosen) {
  // " to cover" is translated on its own and appended after the count.
  return fileName(document) + QStringLiteral(", ") + QString::number(chosen) + tr(" to cover");
}

// Shown when the review holds no findings.
QString emptyTitle() { return tr("Nothing sensitive found"); }
QString emptyHint() { return tr("Check the preview anyway before you share."); }

}  // namespace velquin::ReviewTexts

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/WordRedaction.h"

#include "library/documents/AnalysisError.h"
#include "library/office/DocxWriter.h"
#include "library/office/RichText.h"
#include "library/office/WordDocument.h"
#include "library/office/ValueSpellings.h"
#include "library/office/WordLinkTexts.h"
#include "library/redaction/SpreadsheetScrub.h"

#include <algorithm>
#include "library/redaction/TextRedaction.h"

namespace velquin::Redactor {

namespace {

// Replaces every chosen value still in the text in any spelling a link gives it
// (ValueSpellings.h): a pasted URL shows "anna.berg%40example.com" or "Anna+Berg"
// where the review found the value in the link's target.
void replaceSpellings(RichText& text, const AnalyzedDocument& document, const std::vector<Finding>& findings,
                      const StopCheck& stop) {
  // Entry i of values belongs with entry i of placeholders, which is how ValueSpellings receives
  // them.
  std::vector<std::u16string> values;
  std::vector<std::u16string> placeholders;
  for (Spreadsheet::ScrubValue& value : Spreadsheet::scrubValues(document, findings, stop)) {
    values.push_back(std::move(value.value));
    placeholders.push_back(std::move(value.placeholder));
  }
  std::vector<RichTextReplacement> replacements;
  // The spellings are searched in the text after the placeholder pass, so their ranges are offsets
  // into the changed text.
  for (ValueSpellings::Range& range : ValueSpellings(values, placeholders).ranges(text.text())) {
    replacements.push_back({{range.start, range.length}, std::move(range.placeholder)});
  }
  text.replace(replacements);
}

}  // namespace

std::vector<std::string> redactWord(const AnalyzedDocument& document, const std::vector<Finding>& findings,
                                    const std::filesystem::path& target, const StopCheck& stop) {
  WordFile original = loadWordFile(document.url, document.contentType);
  throwIfStopped(stop);
  RichText& text = original.text;
  // The findings' offsets are valid only for the exact text they were found in, so any difference
  // stops the redaction.
  if (document.pages.empty() || reviewText(text) != document.pages.front().text) {
    throw AnalysisError::unreadable();
  }

  const std::vector<Span> placeholderSpans = spans(findings);
  for (const Span& span : placeholderSpans) {
    // Spans are checked against the review text. That text can be longer than the document text,
    // because it also holds the link texts that follow.
    if (span.range.lowerBound < 0 || span.range.upperBound < span.range.lowerBound ||
        span.range.upperBound > document.pages.front().text.size()) {
      throw AnalysisError::unreadable();
    }
  }
  // Spans past the text lie in the link texts, which leave with the links.
  const bool linked = !linkTexts(text).empty();
  std::vector<RichTextReplacement> placeholders;
  placeholders.reserve(placeholderSpans.size());
  for (const Span& span : placeholderSpans) {
    // Spans are sorted, so once one starts past the text every later one does too. With a text of
    // 100 units, [95,110) is cut to [95,100), and [105,112) ends the loop.
    if (span.range.lowerBound >= text.length()) break;
    const qsizetype upper = std::min<qsizetype>(span.range.upperBound, text.length());
    placeholders.push_back({{qsizetype(span.range.lowerBound), upper - qsizetype(span.range.lowerBound)},
                            span.placeholder});
  }
  text.replace(placeholders);
  throwIfStopped(stop);
  replaceSpellings(text, document, findings, stop);
  throwIfStopped(stop);

  text.removeAttribute(RichTextAttribute::link);
  text.removeAttribute(RichTextAttribute::tooltip);
  std::vector<RichTextReplacement> attachments;
  // An empty placeholder deletes each attachment range.
  for (const RichTextRange& range : text.attachmentRanges()) attachments.push_back({range, {}});
  text.replace(attachments);
  throwIfStopped(stop);

  writeAtomically(target, docxData(text, stop));
  std::vector<std::string> removed;
  // The notes follow a fixed order: embedded files, links, comments.
  if (original.holdsEmbeddedFiles) removed.emplace_back("embedded files removed");
  if (linked) removed.emplace_back("links removed");
  if (original.holdsComments) removed.emplace_back("comments removed");
  return removed;
}

}  // namespace velquin::Redactor

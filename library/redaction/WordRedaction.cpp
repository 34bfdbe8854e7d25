// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/WordRedaction.h"

#include "library/documents/AnalysisError.h"
#include "library/office/DocxWriter.h"
#include "library/office/RichText.h"
#include "library/office/WordDocument.h"
#include "library/redaction/TextRedaction.h"

namespace velquin::Redactor {

std::vector<std::string> redactWord(const AnalyzedDocument& document, const std::vector<Finding>& findings,
                                    const std::filesystem::path& target, const StopCheck& stop) {
  WordFile original = loadWordFile(document.url, document.contentType);
  throwIfStopped(stop);
  RichText& text = original.text;
  if (document.pages.empty() || text.text() != document.pages.front().text) {
    throw AnalysisError::unreadable();
  }

  const std::vector<Span> placeholderSpans = spans(findings);
  for (const Span& span : placeholderSpans) {
    if (span.range.lowerBound < 0 || span.range.upperBound < span.range.lowerBound ||
        span.range.upperBound > text.length()) {
      throw AnalysisError::unreadable();
    }
  }
  // Each replacement rewrites the text's runs, so the stop is asked before every one.
  for (auto span = placeholderSpans.rbegin(); span != placeholderSpans.rend(); ++span) {
    throwIfStopped(stop);
    text.replace(RichTextRange{qsizetype(span->range.lowerBound), qsizetype(span->range.length())},
                 span->placeholder);
  }

  text.removeAttribute(RichTextAttribute::link);
  text.removeAttribute(RichTextAttribute::tooltip);
  const std::vector<RichTextRange> attachments = text.attachmentRanges();
  for (auto range = attachments.rbegin(); range != attachments.rend(); ++range) {
    throwIfStopped(stop);
    text.erase(*range);
  }

  writeAtomically(target, docxData(text, stop));
  if (original.holdsEmbeddedFiles) return {"embedded files removed"};
  return {};
}

}  // namespace velquin::Redactor

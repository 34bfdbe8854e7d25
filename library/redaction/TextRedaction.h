// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder spans over a page text, and the plain-text copy written from them.
//
// spans(): the findings sorted by the start of their UTF-16 range (a stable sort,
// so findings with equal starts keep their given order), then merged: a finding
// that starts before the previous span ends extends that span to the larger end
// and leaves its placeholder (the earlier finding's) in place; otherwise it opens a
// new span with its category's placeholder. Spans that only touch stay separate.
// The result is sorted and disjoint.
//
// applySpans() builds the text with every span's range replaced by its
// placeholder, in one pass from the start, so the time grows with the text and
// the spans together. The spans are those spans() gives: sorted and disjoint. A
// span outside the text, or out of that order, means the spans do not belong to
// it: AnalysisError::unreadable, and nothing is replaced. With a stop
// (StopCheck.h), it is asked before the pass and every kStopInterval spans; a true
// answer throws WorkStopped.
//
// redactText() takes the first page's text (empty without pages), applies the
// spans of every finding passed, writes the result as UTF-8 without a byte-order
// mark, atomically (a temporary file renamed over the target when complete), and
// returns the number of findings passed. Write failures throw FileError. The stop
// is asked as applySpans() asks it and once more before the copy is begun; a true
// answer throws WorkStopped and nothing is written.
//
// writeAtomically() writes bytes through a temporary file in the target's folder
// (the target's name plus ".partial", created anew, never through a link) that
// replaces the target only when written and synced, so no partial copy is ever
// seen there; every name is used as the path's bytes, whatever they are. On
// failure the temporary file is removed. Throws FileError.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "library/detection/Detection.h"
#include "library/detection/StopCheck.h"
#include "library/documents/AnalyzedDocument.h"
#include "library/documents/Finding.h"

namespace velquin::Redactor {

struct Span {
  Utf16Range range;
  QString placeholder;

  friend bool operator==(const Span&, const Span&) = default;
};

std::vector<Span> spans(const std::vector<Finding>& findings);

QString applySpans(const QString& text, const std::vector<Span>& spans, const StopCheck& stop = {});

void writeAtomically(const std::filesystem::path& target, const QByteArray& bytes);

std::int64_t redactText(const AnalyzedDocument& document, const std::vector<Finding>& findings,
                        const std::filesystem::path& target, const StopCheck& stop = {});

}  // namespace velquin::Redactor

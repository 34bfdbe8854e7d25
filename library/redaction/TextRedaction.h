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
// applySpans() replaces the spans from the last to the first, so earlier offsets
// stay valid. A span outside the text means the findings do not belong to it:
// AnalysisError::unreadable, and nothing is replaced.
//
// redactText() takes the first page's text (empty without pages), applies the
// spans of every finding passed, writes the result as UTF-8 without a byte-order
// mark, atomically (a temporary file renamed over the target when complete), and
// returns the number of findings passed. Write failures throw FileError.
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
#include "library/documents/AnalyzedDocument.h"
#include "library/documents/Finding.h"

namespace velquin::Redactor {

struct Span {
  Utf16Range range;
  QString placeholder;

  friend bool operator==(const Span&, const Span&) = default;
};

std::vector<Span> spans(const std::vector<Finding>& findings);

QString applySpans(const QString& text, const std::vector<Span>& spans);

void writeAtomically(const std::filesystem::path& target, const QByteArray& bytes);

std::int64_t redactText(const AnalyzedDocument& document, const std::vector<Finding>& findings,
                        const std::filesystem::path& target);

}  // namespace velquin::Redactor

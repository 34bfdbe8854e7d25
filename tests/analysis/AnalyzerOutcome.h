// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a synchronous analysis for the analyzer tests and keeps what came out: the
// document or the error case, and every progress call in order.
#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "library/detection/Detection.h"
#include "library/documents/AnalysisError.h"
#include "library/documents/AnalyzedDocument.h"
#include "library/analysis/DocumentAnalyzer.h"

namespace velquin::testing {

struct Outcome {
  std::optional<AnalyzedDocument> document;
  std::optional<AnalysisError::Case> error;
  std::vector<std::pair<int, int>> progress;
};

inline Outcome analyzeWithProgress(const QString& file, DetectionOptions options = {}) {
  Outcome outcome;
  const DocumentAnalyzer analyzer(std::move(options));
  try {
    outcome.document = analyzer.analyzeSynchronously(file.toStdString(), [&](const DocumentAnalyzer::Step& step) {
      outcome.progress.emplace_back(step.pageIndex, step.pageCount);
    });
  } catch (const AnalysisError& error) {
    outcome.error = error.errorCase();
  }
  return outcome;
}

}  // namespace velquin::testing

// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON forms the harness prints: an analysed document, a redaction result and
// a typed error. Texts are UTF-16 in the engine and UTF-8 in the JSON; ranges are
// UTF-16 offsets [lower, upper).
#pragma once

#include <QJsonObject>

#include <utility>
#include <vector>

#include "library/analysis/DocumentAnalyzer.h"
#include "library/documents/AnalyzedDocument.h"
#include "library/redaction/RedactionResult.h"

namespace velquin::harness {

QJsonObject documentJson(const AnalyzedDocument& document,
                         const std::vector<DocumentAnalyzer::Step>* progress);

QJsonObject resultJson(const RedactionResult& result);

// {"error": case, "message": text}.
QJsonObject errorJson(const QString& errorCase, const QString& message);

}  // namespace velquin::harness

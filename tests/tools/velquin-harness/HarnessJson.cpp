// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/tools/velquin-harness/HarnessJson.h"

#include <QJsonArray>
#include <QJsonValue>

namespace velquin::harness {

namespace {

// Converts with the view's explicit length, so the text needs no terminator.
QString fromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Serialises a rectangle as the array [x, y, width, height].
QJsonArray rectJson(const NormalizedRect& rect) {
  return QJsonArray{rect.x, rect.y, rect.width, rect.height};
}

}  // namespace

// Builds the analysis result as JSON: each page, each finding with its UTF-16 range and boxes, and
// the document's kind, content type and image count. The "progress" key is written only when a
// step list is passed.
QJsonObject documentJson(const AnalyzedDocument& document,
                         const std::vector<DocumentAnalyzer::Step>* progress) {
  QJsonArray pages;
  for (const AnalyzedPage& page : document.pages) {
    pages.append(QJsonObject{
        {"index", qint64(page.index)},
        {"label", page.label ? QJsonValue(*page.label) : QJsonValue()},
        {"size", QJsonArray{page.size.width(), page.size.height()}},
        {"source", fromView(rawValue(page.source))},
        {"text", page.text},
    });
  }
  QJsonArray findings;
  for (const Finding& finding : document.allFindings()) {
    QJsonArray boxes;
    for (const NormalizedRect& box : finding.boxes) boxes.append(rectJson(box));
    findings.append(QJsonObject{
        {"id", qint64(finding.id)},
        {"pageIndex", qint64(finding.pageIndex)},
        {"category", fromView(rawValue(finding.category()))},
        {"range", QJsonArray{qint64(finding.detection.utf16Range.lowerBound),
                             qint64(finding.detection.utf16Range.upperBound)}},
        {"value", QString::fromStdU16String(finding.value())},
        {"boxes", boxes},
    });
  }
  QJsonObject json{
      {"kind", fromView(rawValue(document.kind))},
      {"contentType", document.contentType},
      {"embeddedImageCount", qint64(document.embeddedImageCount)},
      {"pages", pages},
      {"findings", findings},
  };
  if (progress != nullptr) {
    QJsonArray calls;
    for (const DocumentAnalyzer::Step& step : *progress) {
      QJsonArray call{step.pageIndex, step.pageCount};
      // Band fields are appended only for banded steps, so page 0 of 2 at band 1 of 3 gives [0, 2,
      // 1, 3], while an unbanded step gives [0, 2].
      if (step.bandCount > 0) call << step.bandIndex << step.bandCount;
      calls.append(call);
    }
    json.insert("progress", calls);
  }
  return json;
}

QJsonObject resultJson(const RedactionResult& result) {
  return QJsonObject{
      {"outputURL", QString::fromStdString(result.outputURL.string())},
      {"redactedCount", qint64(result.redactedCount)},
      {"notCoveredCount", qint64(result.notCoveredCount)},
      {"droppedFrames", qint64(result.droppedFrames)},
      {"removedImages", qint64(result.removedImages)},
      {"savedInFallback", result.savedInFallback},
  };
}

// The case may be empty when describeCurrentException saw no typed engine error; the key is still
// written.
QJsonObject errorJson(const QString& errorCase, const QString& message) {
  return QJsonObject{{"error", errorCase}, {"message", message}};
}

}  // namespace velquin::harness

// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the analysed document of a workbook the way the analyser does (one page per
// sheet as Spreadsheet::read gives it), with findings placed at every occurrence of
// the given values, so redaction tests need no detector.
#pragma once

#include <QString>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "library/detection/DetectionCategory.h"
#include "library/documents/AnalyzedDocument.h"
#include "library/office/SpreadsheetReading.h"

namespace velquin::testing_support {

// The category defaults to customTerm when a test gives only the text.
struct ValueToFind {
  std::u16string value;
  DetectionCategory category = DetectionCategory::customTerm;
};

// Page indexes follow sheet order from 0. Finding ids count up from 0 across all pages, so they
// stay unique within the document.
inline AnalyzedDocument analyzedWorkbook(const std::filesystem::path& path, const std::vector<ValueToFind>& values) {
  AnalyzedDocument document;
  document.url = path;
  document.kind = SupportedFileKind::spreadsheet;
  document.contentType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  std::int64_t id = 0;
  for (const auto& sheet : Spreadsheet::read(path)) {
    AnalyzedPage page;
    page.index = static_cast<std::int64_t>(document.pages.size());
    page.label = sheet.name;
    page.source = TextSource::cells;
    page.text = sheet.text;
    const std::u16string text = sheet.text.toStdU16String();
    std::vector<std::pair<std::size_t, const ValueToFind*>> found;
    for (const auto& value : values) {
      // Each search resumes after the end of the previous match, so matches never overlap; for
      // example, "aa" in "aaa" is found only at 0.
      for (std::size_t at = text.find(value.value); at != std::u16string::npos;
           at = text.find(value.value, at + value.value.size())) {
        found.push_back({at, &value});
      }
    }
    // Sorting by offset puts findings in text order. Being stable, it keeps matches at the same
    // offset in the order the values were given.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, value] : found) {
      Finding finding;
      finding.id = id++;
      finding.pageIndex = page.index;
      // The range covers [at, at + length) in UTF-16 code units of the sheet text.
      finding.detection = {value->category,
                           {static_cast<std::int64_t>(at), static_cast<std::int64_t>(at + value->value.size())},
                           value->value};
      page.findings.push_back(finding);
    }
    document.pages.push_back(std::move(page));
  }
  document.embeddedImageCount = Spreadsheet::imageCount(path);
  return document;
}

}  // namespace velquin::testing_support

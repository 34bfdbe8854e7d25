// SPDX-License-Identifier: GPL-3.0-or-later
// Spreadsheet::read over arbitrary bytes, then the redacted copy of the first few
// cell values found.
//
// Contract of read: only AnalysisError escapes; every cell range lies inside its
// sheet's text, in order and without overlap. Contract of redact: only its typed
// errors escape (AnalysisError, ZipError, FileError, file-system errors); after an
// error no copy and no other file is left; a written copy reads back with the same
// number of sheets, and no chosen value of plain letters and digits (at least four,
// one of them lower case or a digit, so no placeholder can contain it) is readable
// in it.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ScratchFile.h"
#include "library/documents/AnalysisError.h"
#include "library/documents/AnalyzedDocument.h"
#include "library/office/SpreadsheetReading.h"
#include "library/redaction/SpreadsheetRedaction.h"
#include "library/office/ZipError.h"
#include "library/redaction/FileError.h"

using namespace velquin;

namespace {

constexpr std::size_t kChosenCells = 3;

std::u16string utf16(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

bool checkableValue(const QString& value) {
  if (value.size() < 4) return false;
  bool lowerOrDigit = false;
  for (const QChar c : value) {
    const char16_t u = c.unicode();
    const bool upper = u >= u'A' && u <= u'Z';
    const bool other = (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
    if (!upper && !other) return false;
    lowerOrDigit = lowerOrDigit || other;
  }
  return lowerOrDigit;
}

std::set<std::filesystem::path> folderContents() {
  std::set<std::filesystem::path> names;
  for (const auto& item : std::filesystem::directory_iterator(fuzz::scratchFolder())) names.insert(item.path());
  return names;
}

AnalyzedDocument analyzed(const std::filesystem::path& url, const std::vector<Spreadsheet::SheetText>& sheets) {
  AnalyzedDocument document;
  document.url = url;
  document.kind = SupportedFileKind::spreadsheet;
  document.contentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  std::int64_t id = 0;
  for (std::size_t index = 0; index < sheets.size(); ++index) {
    AnalyzedPage page;
    page.index = static_cast<std::int64_t>(index);
    page.label = sheets[index].name;
    page.text = sheets[index].text;
    for (const Utf16Range& cell : sheets[index].cells) {
      if (cell.length() == 0 || static_cast<std::size_t>(id) >= kChosenCells) continue;
      const QString value = page.text.mid(cell.lowerBound, cell.length());
      page.findings.push_back(Finding{id++, page.index, Detection{DetectionCategory::customTerm, cell, utf16(value)}, {}});
    }
    document.pages.push_back(std::move(page));
  }
  return document;
}

void checkSheets(const std::vector<Spreadsheet::SheetText>& sheets) {
  for (const Spreadsheet::SheetText& sheet : sheets) {
    std::int64_t end = 0;
    for (const Utf16Range& cell : sheet.cells) {
      VELQUIN_FUZZ_CHECK(end <= cell.lowerBound && cell.lowerBound <= cell.upperBound, "cell ranges out of order");
      VELQUIN_FUZZ_CHECK(cell.upperBound <= sheet.text.size(), "cell range outside the sheet text");
      end = cell.upperBound;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path input = fuzz::writeScratchFile("book.xlsx", data, size);
  std::vector<Spreadsheet::SheetText> sheets;
  try {
    sheets = Spreadsheet::read(input);
  } catch (const AnalysisError&) {
    return 0;
  }
  checkSheets(sheets);

  const AnalyzedDocument document = analyzed(input, sheets);
  const std::vector<Finding> chosen = document.allFindings();
  const std::filesystem::path output = fuzz::scratchFolder() / "copy.xlsx";
  std::filesystem::remove(output);
  const std::set<std::filesystem::path> before = folderContents();
  bool failed = true;
  try {
    Spreadsheet::redact(document, chosen, output);
    failed = false;
  } catch (const AnalysisError&) {
  } catch (const ZipError&) {
  } catch (const FileError&) {
  } catch (const std::filesystem::filesystem_error&) {
  }
  if (failed) {
    VELQUIN_FUZZ_CHECK(folderContents() == before, "failed redaction left files behind");
    return 0;
  }
  std::set<std::filesystem::path> expected = before;
  expected.insert(output);
  VELQUIN_FUZZ_CHECK(folderContents() == expected, "redaction left files besides the copy");

  const std::vector<Spreadsheet::SheetText> copy = Spreadsheet::read(output);
  VELQUIN_FUZZ_CHECK(copy.size() == sheets.size(), "copy has another number of sheets");
  checkSheets(copy);
  for (const Finding& finding : chosen) {
    const QString value = QString::fromStdU16String(finding.value());
    if (!checkableValue(value)) continue;
    for (const Spreadsheet::SheetText& sheet : copy) {
      VELQUIN_FUZZ_CHECK(!sheet.text.contains(value), "a chosen value is still readable in the copy");
    }
  }
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and redacting a generated workbook: 10,000 rows of 10 cells (100,000 cells),
// the first cell of each row a distinct IBAN held in the shared strings, every IBAN
// chosen. Counters: peak resident set size of the process so far, and in
// BM_RedactOverRead the ratio of one redaction to one read of the same file.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "library/detection/DetectionCategory.h"
#include "library/documents/AnalyzedDocument.h"
#include "library/office/SpreadsheetReading.h"
#include "library/redaction/SpreadsheetRedaction.h"
#include "library/office/ZipWriter.h"

namespace velquin {
namespace {

// 10,000 rows × 10 columns gives the 100,000 cells reported by BM_Read.
constexpr int kRows = 10000;
constexpr int kColumns = 10;

// Builds a distinct IBAN-shaped string per row: "IT", then two digits 10 + row % 90 (10…99), "X",
// and 22 zero-padded digits of 1000000 + row × 7919. Row 0 gives IT10X followed by fifteen zeros
// and 1000000. The largest value, 1000000 + 9999 × 7919 = 80182081, fits both an int and the 22
// digits.
std::string iban(int row) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%022d", 1000000 + row * 7919);
  return std::string("IT") + std::to_string(10 + row % 90) + "X" + digits;
}

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Builds the workbook once and keeps the hand-made analysis that the redaction benchmarks need.
// QTemporaryDir removes its folder, and the workbook inside it, when the fixture is destroyed.
struct Fixture {
  QTemporaryDir folder;
  std::filesystem::path workbook;
  AnalyzedDocument document;
  std::vector<Finding> findings;

  Fixture() {
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    std::string sheet = decl + "<worksheet xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><sheetData>";
    // Shared string 0 is "Customer", and string row + 1 is that row's IBAN, so count and
    // uniqueCount are kRows + 1 = 10,001.
    std::string strings = decl + "<sst xmlns=\"" + main + "\" count=\"" + std::to_string(kRows + 1) + "\" uniqueCount=\"" +
                          std::to_string(kRows + 1) + "\"><si><t>Customer</t></si>";
    for (int row = 0; row < kRows; ++row) {
      const std::string r = std::to_string(row + 1);
      // Column A points at the row's IBAN (shared string row + 1). Column B points at "Customer"
      // (string 0).
      sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + std::to_string(row + 1) + "</v></c>";
      sheet += "<c r=\"B" + r + "\" t=\"s\"><v>0</v></c>";
      for (int column = 2; column < kColumns; ++column) {
        // Columns C…J hold numbers such as row 3, column 2 → 32.25. The letter 'A' + column works
        // only while kColumns ≤ 26.
        sheet += "<c r=\"" + std::string(1, static_cast<char>('A' + column)) + r + "\"><v>" +
                 std::to_string(row * kColumns + column) + ".25</v></c>";
      }
      sheet += "</row>";
      strings += "<si><t>" + iban(row) + "</t></si>";
    }
    sheet += "</sheetData></worksheet>";
    strings += "</sst>";
    const std::string types =
        decl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
               "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
               "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
               "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
               "</Types>";
    const std::string rootRels =
        decl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    const std::string workbookRels =
        decl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
               "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    const std::string book = decl + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                             "\"><sheets><sheet name=\"Accounts\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    ZipWriter writer;
    writer.add("[Content_Types].xml", bytes(types));
    writer.add("_rels/.rels", bytes(rootRels));
    writer.add("xl/workbook.xml", bytes(book));
    writer.add("xl/_rels/workbook.xml.rels", bytes(workbookRels));
    writer.add("xl/worksheets/sheet1.xml", bytes(sheet));
    writer.add("xl/sharedStrings.xml", bytes(strings));
    const auto archive = writer.archiveData();
    workbook = std::filesystem::path(folder.path().toStdString()) / "accounts.xlsx";
    std::ofstream(workbook, std::ios::binary).write(reinterpret_cast<const char*>(archive.data()),
                                                    static_cast<std::streamsize>(archive.size()));

    // The analysis is built by hand from Spreadsheet::read rather than by detection, so the
    // findings are exactly one per row.
    document.url = workbook;
    document.kind = SupportedFileKind::spreadsheet;
    std::int64_t id = 0;
    for (const auto& text : Spreadsheet::read(workbook)) {
      AnalyzedPage page{static_cast<std::int64_t>(document.pages.size()), text.name, {0, 0}, TextSource::cells, text.text, {}};
      // Stepping by kColumns takes cells 0, 10, 20, …. This picks each row's first cell, the IBAN,
      // only if read lists each row's ten cells in order.
      for (std::size_t cell = 0; cell < text.cells.size(); cell += kColumns) {
        const Utf16Range range = text.cells[cell];
        const QString value = text.text.mid(range.lowerBound, range.length());
        // Ids run on across pages from 0. The same finding goes into the page and into the list
        // passed to redact, so every IBAN is chosen.
        Finding finding{id++, page.index, {DetectionCategory::iban, range, value.toStdU16String()}, {}};
        page.findings.push_back(finding);
        findings.push_back(finding);
      }
      document.pages.push_back(std::move(page));
    }
  }
};

// Built on the first call, before any timed loop, and shared by all three benchmarks.
Fixture& fixture() {
  static Fixture shared;
  return shared;
}

// On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MB. It is the peak of the whole
// process so far, so later benchmarks also report earlier peaks.
double peakRssMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_Read(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(Spreadsheet::read(f.workbook));
  state.counters["cells"] = kRows * kColumns;
  state.counters["peak_rss_MB"] = peakRssMegabytes();
}
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);

void BM_Redact(benchmark::State& state) {
  Fixture& f = fixture();
  // Each iteration's output is removed inside the timed loop. Every redaction therefore writes a
  // new file, and the removal counts toward the measured time.
  const auto output = f.workbook.parent_path() / "copy.xlsx";
  for (auto _ : state) {
    benchmark::DoNotOptimize(Spreadsheet::redact(f.document, f.findings, output));
    std::filesystem::remove(output);
  }
  state.counters["chosen"] = static_cast<double>(f.findings.size());
  state.counters["peak_rss_MB"] = peakRssMegabytes();
}
BENCHMARK(BM_Redact)->Unit(benchmark::kMillisecond);

// Times one read and one redaction per iteration with steady_clock and sums each separately. The
// framework's own time covers both, plus the file removal.
void BM_RedactOverRead(benchmark::State& state) {
  Fixture& f = fixture();
  const auto output = f.workbook.parent_path() / "ratio.xlsx";
  double read = 0;
  double redact = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(Spreadsheet::read(f.workbook));
    const auto middle = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(Spreadsheet::redact(f.document, f.findings, output));
    const auto end = std::chrono::steady_clock::now();
    std::filesystem::remove(output);
    read += std::chrono::duration<double>(middle - start).count();
    redact += std::chrono::duration<double>(end - middle).count();
  }
  // The ratio of the summed times: for example, 0.5 s of redaction over 0.2 s of reading gives
  // 2.5.
  state.counters["redact_over_read"] = redact / read;
  state.counters["peak_rss_MB"] = peakRssMegabytes();
}
BENCHMARK(BM_RedactOverRead)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velquin

BENCHMARK_MAIN();

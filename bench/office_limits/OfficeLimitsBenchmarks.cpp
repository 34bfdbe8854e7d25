// SPDX-License-Identifier: GPL-3.0-or-later
// What hostile and large office files cost: each benchmark runs its work in a forked
// child and reports the child's wall time and peak resident set size (peak_rss_MB),
// and whether the child ended as expected (ok = 1).
//
// - BM_Bomb/rows, /cells: a workbook of ~600 KB whose only sheet inflates to 400 MB
//   of "<row/>" or of "<c/>" in one row; BM_Bomb/paragraphs: a docx whose body
//   inflates to 400 MB of "<w:p/>". Each must be refused as too large.
// - BM_Bomb/treeNodes: a docx whose body is 60 MB of "<w:p/>" (inside the byte
//   budget), refused by the tree's node budget.
// - BM_Workbook200k/read, /redact: a 200,000 x 5 workbook written by openpyxl (name,
//   e-mail, IBAN, amount, date), read as the analyser does, then redacted with every
//   e-mail chosen.
// Fixtures are written once into the system's temporary folder.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "library/documents/AnalysisError.h"
#include "library/documents/AnalyzedDocument.h"
#include "library/office/SpreadsheetReading.h"
#include "library/office/WordDocument.h"
#include "library/office/ZipWriter.h"
#include "library/redaction/SpreadsheetRedaction.h"

namespace velquin {
namespace {

// Fixtures are cached here between runs: every generator returns an existing file at its path
// without rewriting it, so deleting the folder is the way to regenerate them.
const std::filesystem::path kFolder = std::filesystem::temp_directory_path() / "velquin-office-limits";
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// 400 << 20 is 419,430,400 bytes, the inflated size of each bomb part.
constexpr std::size_t kBombBytes = std::size_t{400} << 20;

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The whole archive comes from ZipWriter::archiveData() in memory and is written in one call, so
// the compressed fixture must fit in memory.
void write(const std::filesystem::path& path, const ZipWriter& writer) {
  const auto archive = writer.archiveData();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
}

// `open` + `unit` repeated to `size` bytes + `close`.
std::string repeated(const std::string& open, const std::string& unit, const std::string& close, std::size_t size) {
  // Whole units are appended until `size` is reached, so the body can pass `size` by up to one
  // unit minus one byte. For example, open "ab", unit "xyz" and size 6 give "abxyzxyz" and then
  // `close`.
  std::string text = open;
  text.reserve(size + open.size() + close.size());
  while (text.size() < size) text += unit;
  return text + close;
}

// A minimal workbook package: content types, a package relationship to xl/workbook.xml, and one
// sheet "S" whose rId1 leads to worksheets/sheet1.xml holding `sheetData` unchanged.
std::filesystem::path workbookBomb(const std::string& name, const std::string& sheetData) {
  const auto path = kFolder / name;
  // When the file exists, `sheetData` is ignored, although the caller has already built it.
  if (std::filesystem::exists(path)) return path;
  ZipWriter writer;
  writer.add("[Content_Types].xml",
             bytes(kDecl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                           "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"));
  writer.add("_rels/.rels", bytes(kDecl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                          "<Relationship Id=\"rId1\" Type=\"" + kRel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"));
  writer.add("xl/workbook.xml", bytes(kDecl + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
                                      "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"));
  writer.add("xl/_rels/workbook.xml.rels",
             bytes(kDecl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "<Relationship Id=\"rId1\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"));
  writer.add("xl/worksheets/sheet1.xml", bytes(sheetData));
  write(path, writer);
  return path;
}

// A minimal docx: content types, a package relationship to word/document.xml, and a body filled
// with empty paragraphs up to `size` bytes.
std::filesystem::path docxBomb(const std::string& name, std::size_t size) {
  const auto path = kFolder / name;
  if (std::filesystem::exists(path)) return path;
  const std::string w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
  ZipWriter writer;
  writer.add("[Content_Types].xml",
             bytes(kDecl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                           "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"));
  writer.add("_rels/.rels", bytes(kDecl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                          "<Relationship Id=\"rId1\" Type=\"" + kRel + "/officeDocument\" Target=\"word/document.xml\"/></Relationships>"));
  // Each "<w:p/>" is 6 bytes, so 400 MiB holds about 69.9 million paragraphs and 60 MiB about 10.5
  // million.
  writer.add("word/document.xml",
             bytes(repeated(kDecl + "<w:document xmlns:w=\"" + w + "\"><w:body>", "<w:p/>", "</w:body></w:document>", size)));
  write(path, writer);
  return path;
}

// The 200,000 x 5 workbook as openpyxl writes it.
std::filesystem::path workbook200k() {
  const auto path = kFolder / "rows-200000x5.xlsx";
  if (std::filesystem::exists(path)) return path;
  // The loop covers i from 1 to 199,999; with the header row that makes 200,000 rows and 1,000,000
  // cells.
  const auto script = kFolder / "make-200k.py";
  std::ofstream(script) << "import datetime, sys\n"
                           "from openpyxl import Workbook\n"
                           "book = Workbook(write_only=True)\n"
                           "sheet = book.create_sheet('Customers')\n"
                           "sheet.append(['Name', 'Email', 'IBAN', 'Amount', 'Date'])\n"
                           "for i in range(1, 200000):\n"
                           "    sheet.append(['Customer %d' % i, 'customer%d@example.org' % i,\n"
                           "                  'IT60X05428111010000%08d' % i, i * 1.25,\n"
                           "                  datetime.date(2020, 1, 1) + datetime.timedelta(days=i % 1000)])\n"
                           "book.save(sys.argv[1])\n";
  const std::string command = "/usr/bin/python3 " + script.string() + " " + path.string();
  // A failed script leaves no partial file, so the next run retries. The benchmark still goes on
  // with the missing path, and its child then reports ok = 0.
  if (std::system(command.c_str()) != 0) std::filesystem::remove(path);
  return path;
}

// The result of one forked run: whether it exited 0, its wall time including fork and wait, and
// the child's peak resident size.
struct ChildRun {
  bool ok = false;
  double seconds = 0;
  double peakMegabytes = 0;
};

// Runs `work` in a child; the child exits 0 when `work` returns true.
template <typename Work>
ChildRun inChild(Work work) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  // `_exit` skips exit handlers and destructors in the child, so only `work` is measured and the
  // parent's state is not torn down twice.
  if (child == 0) _exit(work() ? 0 : 1);
  int status = 0;
  rusage usage{};
  // wait4 collects this child's status and resource usage. Because of that, ru_maxrss is the
  // child's own peak and is not mixed with the parent's memory.
  wait4(child, &status, 0, &usage);
  ChildRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A child killed by a signal, such as the out-of-memory killer, does not exit normally and
  // counts as not ok.
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  // On Linux ru_maxrss is in kibibytes, so dividing by 1024 gives mebibytes.
  run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return run;
}

template <typename Work>
void measure(benchmark::State& state, Work work) {
  ChildRun run;
  for (auto _ : state) {
    run = inChild(work);
    // Manual time replaces the benchmark's own clock with the child's wall time. The counters
    // below come from the last iteration only.
    state.SetIterationTime(run.seconds);
  }
  state.counters["ok"] = run.ok ? 1 : 0;
  state.counters["peak_rss_MB"] = run.peakMegabytes;
}

template <typename Read>
bool refusedAsTooLarge(Read read) {
  try {
    read();
  } catch (const AnalysisError& error) {
    return error.errorCase() == AnalysisError::Case::tooLarge;
  } catch (...) {
    return false;
  }
  return false;
}

void BM_Bomb(benchmark::State& state) {
  std::filesystem::create_directories(kFolder);
  const std::string sheetOpen = kDecl + "<worksheet xmlns=\"" + kMain + "\"><sheetData>";
  const QString docx = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
  // range(0) picks the fixture: 0 rows, 1 cells, 2 paragraphs, and any other value the tree-node
  // case.
  switch (state.range(0)) {
    case 0: {
      state.SetLabel("rows");
      // The 400 MiB sheet text is built in the parent before measure() runs, so neither its time
      // nor its memory is in the child's figures.
      const auto path = workbookBomb("rows.xlsx", repeated(sheetOpen, "<row/>", "</sheetData></worksheet>", kBombBytes));
      measure(state, [&] { return refusedAsTooLarge([&] { Spreadsheet::read(path); }); });
      break;
    }
    case 1: {
      state.SetLabel("cells");
      const auto path =
          workbookBomb("cells.xlsx", repeated(sheetOpen + "<row>", "<c/>", "</row></sheetData></worksheet>", kBombBytes));
      measure(state, [&] { return refusedAsTooLarge([&] { Spreadsheet::read(path); }); });
      break;
    }
    case 2: {
      state.SetLabel("paragraphs");
      const auto path = docxBomb("paragraphs.docx", kBombBytes);
      measure(state, [&] { return refusedAsTooLarge([&] { loadWordDocument(path, docx); }); });
      break;
    }
    default: {
      state.SetLabel("treeNodes");
      const auto path = docxBomb("tree-nodes.docx", std::size_t{60} << 20);
      measure(state, [&] { return refusedAsTooLarge([&] { loadWordDocument(path, docx); }); });
      break;
    }
  }
}
// One iteration per case, because each fixture is hundreds of megabytes once inflated.
BENCHMARK(BM_Bomb)->DenseRange(0, 3)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Builds the document the analyser would produce without running detection. It assumes cells are
// listed row by row, five per row, with the header row first.
AnalyzedDocument analyzed(const std::filesystem::path& path) {
  AnalyzedDocument document;
  document.url = path;
  document.kind = SupportedFileKind::spreadsheet;
  std::int64_t id = 0;
  for (const auto& sheet : Spreadsheet::read(path)) {
    AnalyzedPage page{static_cast<std::int64_t>(document.pages.size()), sheet.name, {0, 0}, TextSource::cells, sheet.text, {}};
    // Starting at 6 and stepping by 5 picks column 1 (Email) of each data row: 6, 11, … up to
    // 999,996, which gives 199,999 findings. The last cell, index 1,000,000, is the sheet's name
    // and is never reached.
    for (std::size_t cell = 6; cell < sheet.cells.size(); cell += 5) {
      const Utf16Range range = sheet.cells[cell];
      const QString value = sheet.text.mid(range.lowerBound, range.length());
      // Ids keep increasing across sheets, so they stay unique within the document.
      page.findings.push_back(Finding{id++, page.index, {DetectionCategory::email, range, value.toStdU16String()}, {}});
    }
    document.pages.push_back(std::move(page));
  }
  return document;
}

// range(0) 0 times Spreadsheet::read alone; 1 times redacting every e-mail finding.
void BM_Workbook200k(benchmark::State& state) {
  std::filesystem::create_directories(kFolder);
  const auto path = workbook200k();
  if (state.range(0) == 0) {
    state.SetLabel("read");
    // Every cell, then the sheet's name.
    measure(state, [&] { return Spreadsheet::read(path).at(0).cells.size() == 1'000'001; });
    return;
  }
  state.SetLabel("redact");
  // The analysed document is built in the parent, outside the timing. The forked child sees it
  // through its copy of the parent's memory.
  const AnalyzedDocument document = analyzed(path);
  const auto output = kFolder / "copy-200k.xlsx";
  measure(state, [&] {
    (void)Spreadsheet::redact(document, document.allFindings(), output);
    const bool written = std::filesystem::exists(output);
    // Removing the copy makes each iteration write a fresh file, so an existing file cannot make a
    // failed redaction look successful.
    std::filesystem::remove(output);
    return written;
  });
  // This counter should read 199,999, one e-mail per data row.
  state.counters["chosen"] = static_cast<double>(document.allFindings().size());
}
// Two cases, read and redact, each run three times.
BENCHMARK(BM_Workbook200k)->DenseRange(0, 1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velquin

// Unlike the GUI benchmarks, no Qt application object is created here, so the readers must not
// need one.
BENCHMARK_MAIN();

// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the docx reader and writer on a generated document with about 5 MB of
// word/document.xml: paragraphs of mixed runs (bold, italic, sizes, fonts), tables,
// tabs, breaks and hyperlinks. The counter time_per_MB is the time of one iteration
// divided by the size of word/document.xml in MB.
//
// BM_RedactDocxWithEveryAddressChosen/N: the Word copy of a docx of N customer
// paragraphs, each with its e-mail address chosen (N findings); the time grows with
// N, not with its square.
#include "library/office/DocxWriter.h"
#include "library/office/WordDocument.h"
#include "library/office/ZipWriter.h"
#include "library/redaction/WordRedaction.h"
#include "tests/redaction/LongOfficeDocuments.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace velquin {
namespace {

// Five MiB, i.e. 5,242,880 bytes. The loop below checks the size before each append, so the
// finished XML overshoots this by up to one paragraph, plus the closing tags.
constexpr std::size_t targetDocumentBytes = 5u << 20;
// The MIME type of a docx, given to loadWordDocument with each path.
const QString docxType = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");

// Builds word/document.xml by appending items until the target size is reached. Each item number n
// goes into the item's text, so every paragraph has its own address and phone number.
std::string generatedDocumentXml() {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
      " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>";
  for (int n = 0; xml.size() < targetDocumentBytes; ++n) {
    const std::string number = std::to_string(n);
    // Every fiftieth item (n = 49, 99, 149, …) is a one-row, two-cell table instead of a
    // paragraph.
    if (n % 50 == 49) {
      xml += "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Cell " + number + "</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r>"
             "<w:t>IT60X0542811101000000123456</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
      continue;
    }
    // The hyperlink's r:id rId1 resolves through the document.xml.rels built in corpus(). The
    // italic run holds non-ASCII text, including 𝄞, which lies outside the BMP and takes a
    // surrogate pair in UTF-16.
    xml += "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr>"
           "<w:r><w:rPr><w:rFonts w:ascii=\"Liberation Serif\"/><w:sz w:val=\"24\"/></w:rPr>"
           "<w:t xml:space=\"preserve\">Paragraph " + number + " for Mario Rossi, mario.rossi" + number +
           "@example.com, phone +39 02 1234 " + number + ". </w:t></w:r>"
           "<w:r><w:rPr><w:b/></w:rPr><w:t>Bold words</w:t></w:r><w:r><w:tab/></w:r>"
           "<w:r><w:rPr><w:i/><w:sz w:val=\"20\"/></w:rPr><w:t xml:space=\"preserve\"> italic Nicolò 𝄞 </w:t></w:r>"
           "<w:hyperlink r:id=\"rId1\"><w:r><w:t>a link</w:t></w:r></w:hyperlink>"
           "<w:r><w:br/><w:t>after the break.</w:t></w:r></w:p>";
  }
  // The body and document are closed only after the loop, so the size check never counts them.
  return xml + "</w:body></w:document>";
}

// A path to the docx on disk, and the size of its word/document.xml in MiB.
struct Corpus {
  std::filesystem::path path;
  double documentMegabytes = 0;
};

// The function-local static is built on the first call and shared by every benchmark. The
// generation and file write therefore happen once, before any timed loop.
const Corpus& corpus() {
  static const Corpus generated = [] {
    const std::string document = generatedDocumentXml();
    const std::string rootRels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";
    // This gives rId1, used by every hyperlink in the body, an external target.
    const std::string documentRels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
        "Target=\"https://example.com\" TargetMode=\"External\"/></Relationships>";
    ZipWriter writer;
    const auto add = [&](const char* name, const std::string& data) {
      writer.add(name, std::vector<std::uint8_t>(data.begin(), data.end()));
    };
    add("[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    add("_rels/.rels", rootRels);
    add("word/document.xml", document);
    add("word/_rels/document.xml.rels", documentRels);
    const std::vector<std::uint8_t> archive = writer.archiveData();
    Corpus c;
    // A fixed name in the temp directory; trunc overwrites a file left by an earlier run.
    c.path = std::filesystem::temp_directory_path() / "velquin-word-bench.docx";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // any benchmark opens it.
    std::ofstream(c.path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    // Size in MiB: for example, 5,243,000 bytes / 1,048,576 ≈ 5.0.
    c.documentMegabytes = static_cast<double>(document.size()) / (1 << 20);
    return c;
  }();
  return generated;
}

// kIsRate divides the counter by the elapsed time, and kInvert turns the rate into seconds per MB.
// For example, 10 iterations over 5 MB in 2 s give 50 / 2 = 25 MB/s, reported as 0.04 s per MB.
void reportPerMegabyte(benchmark::State& state) {
  state.counters["document_MB"] = corpus().documentMegabytes;
  state.counters["time_per_MB"] = benchmark::Counter(static_cast<double>(state.iterations()) * corpus().documentMegabytes,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Each iteration opens and reads the whole docx from disk. The text length goes to DoNotOptimize
// so the load cannot be discarded.
void BM_ReadGeneratedDocx(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    RichText text = loadWordDocument(c.path, docxType);
    benchmark::DoNotOptimize(text.length());
  }
  reportPerMegabyte(state);
}

// The document is read once, outside the loop, so only docxData's writing is timed.
void BM_DocxDataOfGeneratedText(benchmark::State& state) {
  const RichText text = loadWordDocument(corpus().path, docxType);
  for (auto _ : state) {
    QByteArray bytes = docxData(text);
    benchmark::DoNotOptimize(bytes.size());
  }
  reportPerMegabyte(state);
}

// Writing and analysing the N-paragraph docx happens before the loop and is not timed.
// allFindings() selects every detection, and the folder is deleted after the run.
void BM_RedactDocxWithEveryAddressChosen(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velquin-word-bench-redact";
  std::filesystem::create_directories(folder);
  const std::filesystem::path original = folder / "letters.docx";
  const std::filesystem::path copy = folder / "letters_r.docx";
  testing::writeCustomerDocx(original, static_cast<int>(state.range(0)));
  const AnalyzedDocument document = testing::analyzedCustomerDocx(original);
  const std::vector<Finding> findings = document.allFindings();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Redactor::redactWord(document, findings, copy));
  }
  state.counters["findings"] = static_cast<double>(findings.size());
  std::filesystem::remove_all(folder);
}

BENCHMARK(BM_ReadGeneratedDocx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DocxDataOfGeneratedText)->Unit(benchmark::kMillisecond)->UseRealTime();
// The largest argument is 30 times the smallest. A linear cost gives about 30 times the time, a
// quadratic one about 900 times.
BENCHMARK(BM_RedactDocxWithEveryAddressChosen)->Arg(2000)->Arg(20000)->Arg(60000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velquin

BENCHMARK_MAIN();

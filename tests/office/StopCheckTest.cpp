// SPDX-License-Identifier: GPL-3.0-or-later
// The long loops of reading, compressing and detecting ask their stop while they run,
// not only before or after: a stop that answers true at its second question ends each
// of them with WorkStopped at once, and a stop that never answers true changes
// nothing.
#include "library/detection/StopCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "library/detection/DetectionEngine.h"
#include "library/detection/PhoneDetector.h"
#include "library/office/SpreadsheetReading.h"
#include "library/office/XmlStream.h"
#include "library/office/ZipWriter.h"
#include "tests/office/support/PackageFiles.h"
#include "tests/office/support/WorkbookParts.h"

namespace velquin {
namespace {

using namespace testing_support;

constexpr int kRows = 20000;

std::string rows() {
  std::string sheetData;
  for (int row = 1; row <= kRows; ++row) {
    sheetData += "<row r=\"" + std::to_string(row) + "\"><c t=\"inlineStr\"><is><t>customer" + std::to_string(row) +
                 "@example.org</t></is></c></row>";
  }
  return sheetData;
}

// Asked questions are counted; the answer is true from the `stopAt`-th on (never
// for 0).
struct CountingStop {
  int stopAt = 0;
  int asked = 0;

  StopCheck check() {
    return [this] { return ++asked == stopAt || (stopAt > 0 && asked > stopAt); };
  }
};

struct LongWork {
  const char* name;
  // Runs the work with the stop; true when it gave its whole result.
  std::function<bool(const StopCheck& stop)> run;
};

TEST(StopCheck, LongLoopsAskTheirStopWhileTheyRun) {
  const std::string sheet = worksheetXml(rows());
  ScratchFolder folder;
  const auto workbook = folder.zip("customers.xlsx", workbookParts({{"Customers", rows()}}));
  std::mt19937 random(5);
  std::vector<std::uint8_t> noise(3 * ZipWriter::kDeflateBlock);
  for (auto& byte : noise) byte = static_cast<std::uint8_t>(random() % 16);
  std::u16string text;
  std::u16string phones;
  for (int row = 1; row <= kRows; ++row) {
    text += u"customer" + std::u16string(u"\t") + u"IT60X0542811101000000123456\n";
    const std::string number = std::to_string(3331000000 + row);
    phones += u"Customer\t" + std::u16string(number.begin(), number.end()) + u"\t12.50\n";
  }

  const LongWork works[] = {
      {"the rows of a worksheet stream",
       [&](const StopCheck& stop) {
         int seen = 0;
         XmlStream::walk(
             sheet, [](int depth, std::string_view name) { return depth == 2 && name == "row"; },
             [&](xmlNode*) { return ++seen > 0; }, nullptr, {}, stop);
         return seen == kRows;
       }},
      {"a worksheet read for its text",
       [&](const StopCheck& stop) { return Spreadsheet::read(workbook, stop).at(0).cells.size() >= kRows; }},
      {"an entry compressed into an archive",
       [&](const StopCheck& stop) {
         ZipWriter writer;
         writer.add("noise.bin", noise);
         return writer.archiveData(stop) == writer.archiveData();
       }},
      {"the detectors run over a page's text",
       [&](const StopCheck& stop) {
         return DetectionEngine().detect(text, TextOrigin::typed, stop).size() == static_cast<std::size_t>(kRows);
       }},
      {"the phone detector over a long list of numbers",
       [&](const StopCheck& stop) { return PhoneDetector().detect(phones, stop).size() == static_cast<std::size_t>(kRows); }},
  };
  for (const LongWork& work : works) {
    CountingStop never;
    EXPECT_TRUE(work.run(never.check())) << work.name;
    EXPECT_GE(never.asked, 3) << work.name << " asks its stop only before or after the work";

    CountingStop second{2};
    EXPECT_THROW(work.run(second.check()), WorkStopped) << work.name;
    EXPECT_EQ(second.asked, 2) << work.name << " went on after its stop answered true";
  }
}

}  // namespace
}  // namespace velquin

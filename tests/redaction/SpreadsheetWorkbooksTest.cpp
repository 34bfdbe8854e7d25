// SPDX-License-Identifier: GPL-3.0-or-later
// The reader, the package layer and the redaction on real workbooks made by
// spreadsheet applications, checked with independent tools (unzip, xmllint, openpyxl).
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "library/documents/AnalysisError.h"
#include "library/office/OfficePackage.h"
#include "library/redaction/SpreadsheetCleanup.h"
#include "library/office/SpreadsheetReading.h"
#include "library/redaction/SpreadsheetRedaction.h"
#include "library/redaction/FileError.h"
#include "library/office/ZipArchive.h"
#include "tests/office/support/AnalyzedWorkbook.h"
#include "tests/office/support/DebianWorkbooks.h"
#include "tests/office/support/PackageFiles.h"

namespace velquin {
namespace {

using namespace testing_support;

// Runs the package layer, the workbook reader and the redaction over a set of real workbooks, and
// checks the results with separate tools. Each test walks debianWorkbooks() or picks single
// entries from it, then loads the original with OfficePackage::load and builds an AnalyzedDocument
// with analyzedWorkbook. It then compares a reloaded copy against the original or against fixtures
// under VELQUIN_FIXTURES. The helpers above the tests turn paths into QStrings, read JSON
// fixtures, render read sheets as a JSON snapshot and turn chosen values into customTerm findings.
QString qpath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// A missing or unopenable file gives an empty QJsonDocument instead of an error, and malformed
// JSON gives a null one, so an absent snapshot simply compares unequal.
QJsonDocument readJson(const std::filesystem::path& path) {
  QFile file(qpath(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll());
}

// Each sheet becomes an object holding its name and text, in read order, under one "sheets" key,
// so two snapshots are equal only when the sheets match one for one and in the same order.
QJsonDocument snapshotOf(const std::vector<Spreadsheet::SheetText>& sheets) {
  QJsonArray list;
  for (const auto& sheet : sheets) list.append(QJsonObject{{"name", sheet.name}, {"text", sheet.text}});
  return QJsonDocument(QJsonObject{{"sheets", list}});
}

// The values chosen in each workbook: picked once from its own cells, longer than
// 3 characters, none of them part of any markup (none at all for the few workbooks
// whose cells offer no such value). Nothing when the workbook is not listed.
std::optional<std::vector<std::u16string>> chosenValues(const std::string& workbook) {
  // The static is filled once per process; if the fixture cannot be read it stays empty and every
  // workbook then gets nullopt.
  static const QJsonObject all = readJson(std::filesystem::path(VELQUIN_FIXTURES) / "xlsx/chosen-values.json").object();
  const QString key = QString::fromStdString(workbook);
  // A workbook with an empty list is still listed and yields an empty vector, which is distinct
  // from nullopt.
  if (!all.contains(key)) return std::nullopt;
  std::vector<std::u16string> values;
  for (const auto& value : all.value(key).toArray()) values.push_back(value.toString().toStdU16String());
  return values;
}

// An absent part reads as "<missing>" (9 bytes), so callers can search or measure it without a
// null check, and a size check against 344 or 284 fails instead of crashing.
std::string partText(const OfficePackage& package, const std::string& name) {
  const auto* bytes = package.part(name);
  return bytes == nullptr ? std::string("<missing>") : std::string(asText(*bytes));
}

// Every chosen value becomes a finding target in the customTerm category.
std::vector<ValueToFind> findAll(const std::vector<std::u16string>& values) {
  std::vector<ValueToFind> find;
  for (const auto& value : values) find.push_back({value, DetectionCategory::customTerm});
  return find;
}

// The package must keep its entries in archive order without directory entries, and serialize must
// write back the same names and bytes in that order.
TEST(SpreadsheetWorkbooks, LoadThenSerializeKeepsEveryPartInOrder) {
  VELQUIN_REQUIRE_DEBIAN_WORKBOOKS();
  for (const auto& [name, path] : debianWorkbooks()) {
    const OfficePackage package = OfficePackage::load(path);
    const ToolResult listing = runTool("unzip", {"-Z1", qpath(path)});
    ASSERT_EQ(listing.exitCode, 0) << listing.output;
    std::vector<std::string> names;
    // unzip -Z1 prints one entry name per line; names ending in '/' are directories, which the
    // package does not hold as parts.
    for (const QString& line : QString::fromStdString(listing.output).split('\n', Qt::SkipEmptyParts)) {
      if (!line.endsWith('/')) names.push_back(line.toStdString());
    }
    EXPECT_EQ(package.order, names) << name;
    const auto archive = package.serialize();
    // The serialized bytes are reread with ZipArchive instead of OfficePackage, so the archive
    // layer is checked on its own.
    ZipArchive reread({archive.begin(), archive.end()});
    ASSERT_EQ(reread.entries().size(), package.order.size()) << name;
    for (std::size_t i = 0; i < package.order.size(); ++i) {
      EXPECT_EQ(reread.entries()[i].name, package.order[i]) << name;
      EXPECT_EQ(reread.entryData(reread.entries()[i]), *package.part(package.order[i])) << name << " " << package.order[i];
    }
  }
}

TEST(SpreadsheetWorkbooks, ReadMatchesItsSnapshotEveryTime) {
  VELQUIN_REQUIRE_DEBIAN_WORKBOOKS();
  const auto actualFolder = std::filesystem::path(VELQUIN_BUILD_DIR) / "xlsx-read-actual";
  std::filesystem::create_directories(actualFolder);
  for (const auto& [name, path] : debianWorkbooks()) {
    const auto sheets = Spreadsheet::read(path);
    // Two reads of the same file must be equal, so the reader carries no state from one call to
    // the next.
    EXPECT_EQ(Spreadsheet::read(path), sheets) << name;
    const QJsonDocument actual = snapshotOf(sheets);
    const auto snapshot = std::filesystem::path(VELQUIN_FIXTURES) / "xlsx/read" / (name + ".json");
    // On a mismatch the current read is written into the build folder, where it can be compared
    // with the snapshot or copied over it.
    if (readJson(snapshot) != actual) {
      QFile out(qpath(actualFolder / (name + ".json")));
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(actual.toJson(QJsonDocument::Indented));
      ADD_FAILURE() << name << " reads differently from " << snapshot << "; what it reads now is in "
                    << (actualFolder / (name + ".json"));
    }
  }
}

TEST(SpreadsheetWorkbooks, RedactedCopiesAreCleanConsistentAndOpen) {
  VELQUIN_REQUIRE_DEBIAN_WORKBOOKS();
  ScratchFolder folder;
  int refused = 0;
  for (const auto& [name, path] : debianWorkbooks()) {
    SCOPED_TRACE(name);
    const auto listed = chosenValues(name);
    // Every workbook needs an entry in the chosen-values fixture, even if that entry is an empty
    // list.
    ASSERT_TRUE(listed) << "no chosen values listed for this workbook";
    const std::vector<std::u16string>& values = *listed;
    const OfficePackage original = OfficePackage::load(path);
    const AnalyzedDocument document = analyzedWorkbook(path, findAll(values));
    const auto output = folder.path(name);
    // A few packages already point at parts they do not hold; a copy of them could
    // never pass the consistency check, so the redaction refuses them.
    if (!original.validate().empty()) {
      try {
        Spreadsheet::redact(document, document.allFindings(), output);
        ADD_FAILURE() << "an inconsistent workbook was redacted";
      } catch (const FileError& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("Couldn't make the copy of")) << error.what();
      }
      // A refused workbook must leave no partial file at the output path.
      EXPECT_FALSE(std::filesystem::exists(output));
      ++refused;
      continue;
    }
    // -1 marks a redaction that never returned; it is only compared after a successful call.
    std::int64_t pictures = -1;
    try {
      pictures = Spreadsheet::redact(document, document.allFindings(), output).pictures;
    } catch (const std::exception& error) {
      ADD_FAILURE() << "the redaction failed: " << error.what();
      continue;
    }
    const OfficePackage copy = OfficePackage::load(output);

    // The copy must pass the package's own consistency check, then unzip's integrity test, xmllint
    // on each XML-like part and a load by openpyxl.
    EXPECT_TRUE(copy.validate().empty());
    const ToolResult test = runTool("unzip", {"-t", "-q", qpath(output)});
    EXPECT_EQ(test.exitCode, 0) << test.output;
    for (const std::string& part : copy.order) {
      // Only .xml, .rels and .vml parts are linted; pictures and other binary parts are skipped.
      if (!part.ends_with(".xml") && !part.ends_with(".rels") && !part.ends_with(".vml")) continue;
      const auto* bytes = copy.part(part);
      // The part is handed to xmllint on standard input through "-", so no temporary file is
      // written.
      const ToolResult lint = runTool("xmllint", {"--noout", "-"}, QByteArray(reinterpret_cast<const char*>(bytes->data()),
                                                                           static_cast<qsizetype>(bytes->size())));
      EXPECT_EQ(lint.exitCode, 0) << part << ": " << lint.output;
    }
    const ToolResult opened =
        runTool("/usr/bin/python3", {"-c", "import openpyxl,sys; openpyxl.load_workbook(sys.argv[1])", qpath(output)});
    EXPECT_EQ(opened.exitCode, 0) << opened.output;

    QByteArray patterns;
    // Values are written one per line, forming the fixed-string pattern file for grep -F -f.
    for (const auto& value : values) patterns += QString::fromStdU16String(value).toUtf8() + '\n';
    const auto patternFile = folder.path(name + ".values");
    writeFile(patternFile, patterns.toStdString());
    // A workbook with no chosen value has nothing to search for.
    if (!values.empty()) {
      const ToolResult grep =
          runTool("sh", {"-c", "unzip -p \"$1\" | grep -c -F -f \"$2\"", "sh", qpath(output), qpath(patternFile)});
      EXPECT_EQ(QString::fromStdString(grep.output).trimmed(), "0");
    }

    // Only the sizes are compared here; NothingChosenStillCleans compares the full text with
    // Spreadsheet::coreTemplate and appTemplate.
    if (original.part("docProps/core.xml")) {
      EXPECT_EQ(partText(copy, "docProps/core.xml").size(), 344u);
    }
    if (original.part("docProps/app.xml")) {
      EXPECT_EQ(partText(copy, "docProps/app.xml").size(), 284u);
    }
    std::int64_t media = 0;
    for (const std::string& part : copy.order) {
      // No part name may contain any of these fragments, so comments, threaded comments and their
      // persons, VML drawings, the calculation chain, custom properties and thumbnails must all be
      // gone from the copy.
      for (const char* kept : {"comments", "threadedComment", "persons/", "vmlDrawing", "calcChain", "docProps/custom.xml",
                               "thumbnail"}) {
        EXPECT_EQ(part.find(kept), std::string::npos) << part;
      }
      if (part.starts_with("xl/media/")) ++media;
    }
    // The picture count the redaction returns must equal the number of parts left under xl/media/.
    EXPECT_EQ(pictures, media);
  }
  EXPECT_EQ(refused, 3) << "cloneEmptyWorksheetExample, cloneWorksheetExample and datasets point at missing drawings";
}

TEST(SpreadsheetWorkbooks, DeathsLosesItsThumbnailCleanly) {
  VELQUIN_REQUIRE_DEBIAN_WORKBOOKS();
  ScratchFolder folder;
  const auto path = debianWorkbooks().at("deaths.xlsx");
  const OfficePackage original = OfficePackage::load(path);
  ASSERT_NE(original.part("docProps/thumbnail.jpeg"), nullptr);
  // With no search and no findings, the thumbnail must still be removed, along with every
  // reference to it in the package relationships and the content types.
  const AnalyzedDocument document = analyzedWorkbook(path, {});
  Spreadsheet::redact(document, {}, folder.path("copy.xlsx"));
  const OfficePackage copy = OfficePackage::load(folder.path("copy.xlsx"));
  EXPECT_EQ(copy.part("docProps/thumbnail.jpeg"), nullptr);
  EXPECT_EQ(partText(copy, "_rels/.rels").find("thumbnail"), std::string::npos);
  EXPECT_EQ(partText(copy, "[Content_Types].xml").find("thumbnail.jpeg"), std::string::npos);
  EXPECT_TRUE(copy.validate().empty());
}

TEST(SpreadsheetWorkbooks, ThreadedCommentsLeaveAndCellsStay) {
  VELQUIN_REQUIRE_DEBIAN_WORKBOOKS();
  ScratchFolder folder;
  const auto path = debianWorkbooks().at("loadThreadComment.xlsx");
  const OfficePackage original = OfficePackage::load(path);
  std::vector<std::string> commentParts;
  for (const std::string& part : original.order) {
    // "omment" matches both the comments and threadedComment names; .rels parts are left out, so
    // the count covers only the comment-related parts themselves.
    if (part.find("omment") != std::string::npos || part.find("person") != std::string::npos ||
        part.find("vmlDrawing") != std::string::npos) {
      if (!part.ends_with(".rels")) commentParts.push_back(part);
    }
  }
  EXPECT_EQ(commentParts.size(), 4u);
  const AnalyzedDocument document = analyzedWorkbook(path, {});
  Spreadsheet::redact(document, {}, folder.path("copy.xlsx"));
  const OfficePackage copy = OfficePackage::load(folder.path("copy.xlsx"));
  for (const std::string& part : commentParts) EXPECT_EQ(copy.part(part), nullptr) << part;
  for (const std::string& part : copy.order) {
    if (part.starts_with("xl/worksheets/") && part.ends_with(".xml")) {
      // Once the VML drawing is gone, no worksheet may keep a legacyDrawing reference to it.
      EXPECT_EQ(partText(copy, part).find("legacyDrawing"), std::string::npos) << part;
    }
  }
  // Removing comments must not change any cell text the reader returns.
  EXPECT_EQ(Spreadsheet::read(folder.path("copy.xlsx")), Spreadsheet::read(path));
}

TEST(SpreadsheetWorkbooks, ValueOfAPivotCacheIsScrubbed) {
  VELQUIN_REQUIRE_DEBIAN_WORKBOOKS();
  ScratchFolder folder;
  const auto path = debianWorkbooks().at("loadPivotTables.xlsx");
  // This confirms the value really sits in the pivot cache, so its absence afterwards shows it was
  // scrubbed.
  ASSERT_NE(partText(OfficePackage::load(path), "xl/pivotCache/pivotCacheDefinition2.xml").find("Torgersen"), std::string::npos);
  const AnalyzedDocument document = analyzedWorkbook(path, {{u"Torgersen"}});
  // At least one finding is needed, or the redaction would have nothing to replace.
  ASSERT_FALSE(document.allFindings().empty());
  Spreadsheet::redact(document, document.allFindings(), folder.path("copy.xlsx"));
  const OfficePackage copy = OfficePackage::load(folder.path("copy.xlsx"));
  // The cache holds a [REDACTED] marker where the value was, and the value must be absent from
  // every part of the copy.
  EXPECT_NE(partText(copy, "xl/pivotCache/pivotCacheDefinition2.xml").find("[REDACTED]"), std::string::npos);
  for (const std::string& part : copy.order) EXPECT_EQ(partText(copy, part).find("Torgersen"), std::string::npos) << part;
}

TEST(SpreadsheetWorkbooks, NothingChosenStillCleans) {
  VELQUIN_REQUIRE_DEBIAN_WORKBOOKS();
  ScratchFolder folder;
  for (const char* name : {"loadExample.xlsx", "namedRegions2.xlsx", "loadThreadComment.xlsx", "readTest.xlsx"}) {
    SCOPED_TRACE(name);
    const auto path = debianWorkbooks().at(name);
    const OfficePackage original = OfficePackage::load(path);
    const AnalyzedDocument document = analyzedWorkbook(path, {});
    const auto output = folder.path(name);
    const std::int64_t pictures = Spreadsheet::redact(document, {}, output).pictures;
    const OfficePackage copy = OfficePackage::load(output);
    for (const std::string& part : copy.order) {
      EXPECT_FALSE(part.ends_with("calcChain.xml") || part == "docProps/custom.xml" || part.find("comments") != std::string::npos)
          << part;
      if (part.starts_with("xl/media/")) {
        // Each picture is replaced by a small one under 1000 bytes that differs from the original,
        // even though no value was chosen.
        EXPECT_LT(copy.part(part)->size(), 1000u) << part;
        EXPECT_NE(*copy.part(part), *original.part(part)) << part;
      }
    }
    if (original.part("docProps/core.xml")) {
      EXPECT_EQ(partText(copy, "docProps/core.xml"), Spreadsheet::coreTemplate);
    }
    if (original.part("docProps/app.xml")) {
      EXPECT_EQ(partText(copy, "docProps/app.xml"), Spreadsheet::appTemplate);
    }
    // imageCount of the original must equal the picture count redact reports.
    EXPECT_EQ(pictures, Spreadsheet::imageCount(path));
    EXPECT_EQ(Spreadsheet::read(output), Spreadsheet::read(path)) << "cells read the same";
    // The shared strings may only shrink; if both files lack the part, both read as "<missing>"
    // and 9 <= 9 passes.
    EXPECT_LE(partText(copy, "xl/sharedStrings.xml").size(), partText(original, "xl/sharedStrings.xml").size());
  }
}

}  // namespace
}  // namespace velquin

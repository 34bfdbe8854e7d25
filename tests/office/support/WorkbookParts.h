// SPDX-License-Identifier: GPL-3.0-or-later
// Test helpers that lay out the parts of a small but complete xlsx workbook, written
// by hand the way spreadsheet applications write them, for tests to adjust.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/office/support/PackageFiles.h"

namespace velquin::testing_support {

inline const std::string kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const std::string kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline const std::string kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Every part begins with this XML declaration, including its trailing newline.
inline const std::string kXmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// When name is empty the <sheet> element gets no name attribute. afterSheetData is placed after
// </sheetData>, still inside <worksheet>.
struct SheetSpec {
  std::optional<std::string> name;
  std::string sheetData;  // the content of <sheetData>
  std::string afterSheetData = {};
};

// A worksheet part around the given sheetData content.
inline std::string worksheetXml(const std::string& sheetData, const std::string& after = {}) {
  // sheetData and after are inserted verbatim, without escaping, so tests can pass raw markup.
  return kXmlDecl + "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs + "\"><sheetData>" + sheetData +
         "</sheetData>" + after + "</worksheet>";
}

inline std::string sharedStringsXml(const std::vector<std::string>& items) {
  // count and uniqueCount are both items.size(). Items are inserted verbatim, and
  // xml:space="preserve" keeps their leading and trailing spaces.
  std::string xml = kXmlDecl + "<sst xmlns=\"" + kMainNs + "\" count=\"" + std::to_string(items.size()) +
                    "\" uniqueCount=\"" + std::to_string(items.size()) + "\">";
  for (const auto& item : items) xml += "<si><t xml:space=\"preserve\">" + item + "</t></si>";
  return xml + "</sst>";
}

inline std::string relationshipsXml(const std::vector<std::vector<std::string>>& rels) {
  std::string xml =
      kXmlDecl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  // Each relationship is {Id, Type, Target, optional TargetMode}; at least three strings are
  // needed, and any beyond the fourth are ignored.
  for (const auto& r : rels) {
    xml += "<Relationship Id=\"" + r[0] + "\" Type=\"" + r[1] + "\" Target=\"" + r[2] + "\"";
    if (r.size() > 3) xml += " TargetMode=\"" + r[3] + "\"";
    xml += "/>";
  }
  return xml + "</Relationships>";
}

// Content types, root relationships, workbook, its relationships, one part per
// sheet (xl/worksheets/sheetN.xml), shared strings when given, styles and core and
// app properties.
inline NamedParts workbookParts(const std::vector<SheetSpec>& sheets,
                                const std::optional<std::vector<std::string>>& sharedStrings = std::nullopt) {
  // Content types declare Defaults for rels, xml and png, and Overrides for the fixed parts; a
  // sheet and shared-strings Override is appended for each part actually written.
  std::string types = kXmlDecl +
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                      "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                      "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                      "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
                      "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
                      "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
  std::string workbook = kXmlDecl + "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs + "\"><sheets>";
  std::vector<std::vector<std::string>> rels;
  NamedParts sheetParts;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // Sheets are numbered from 1: for two sheets, the workbook gets sheetId 1 and 2 with r:id rId1
    // and rId2, pointing at worksheets/sheet1.xml and sheet2.xml.
    const std::string n = std::to_string(i + 1);
    workbook += "<sheet";
    if (sheets[i].name) workbook += " name=\"" + *sheets[i].name + "\"";
    workbook += " sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels.push_back({"rId" + n, kRelTypes + "worksheet", "worksheets/sheet" + n + ".xml"});
    types += "<Override PartName=\"/xl/worksheets/sheet" + n +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    sheetParts.push_back({"xl/worksheets/sheet" + n + ".xml", worksheetXml(sheets[i].sheetData, sheets[i].afterSheetData)});
  }
  workbook += "</sheets></workbook>";
  // The non-numeric ids rIdStyles and rIdStrings cannot clash with the rIdN ids of the sheets.
  rels.push_back({"rIdStyles", kRelTypes + "styles", "styles.xml"});
  // An engaged but empty vector still produces a shared-strings part, with count 0.
  if (sharedStrings) {
    rels.push_back({"rIdStrings", kRelTypes + "sharedStrings", "sharedStrings.xml"});
    types += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
  }
  types += "</Types>";
  // The properties parts hold an Application, a Company and a dc:creator, so the workbook carries
  // metadata for tests to inspect. The fixed parts come first, then the sheets in order, then
  // shared strings last.
  NamedParts parts = {
      {"[Content_Types].xml", types},
      {"_rels/.rels", relationshipsXml({{"rId1", kRelTypes + "officeDocument", "xl/workbook.xml"},
                                        {"rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties", "docProps/core.xml"},
                                        {"rId3", kRelTypes + "extended-properties", "docProps/app.xml"}})},
      {"docProps/app.xml", kXmlDecl + "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\"><Application>Test</Application><Company>Acme Secret Ltd</Company></Properties>"},
      {"docProps/core.xml", kXmlDecl + "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:creator>Mario Rossi</dc:creator></cp:coreProperties>"},
      {"xl/workbook.xml", workbook},
      {"xl/_rels/workbook.xml.rels", relationshipsXml(rels)},
      {"xl/styles.xml", kXmlDecl + "<styleSheet xmlns=\"" + kMainNs + "\"/>"},
  };
  parts.insert(parts.end(), sheetParts.begin(), sheetParts.end());
  if (sharedStrings) parts.push_back({"xl/sharedStrings.xml", sharedStringsXml(*sharedStrings)});
  return parts;
}

// Returns a pointer to the data of the first part with that name, or nullptr when none matches.
// The pointer lets tests edit a part in place, but adding parts to the vector afterwards can
// invalidate it.
inline std::string* findPart(NamedParts& parts, const std::string& name) {
  for (auto& [entry, data] : parts) {
    if (entry == name) return &data;
  }
  return nullptr;
}

}  // namespace velquin::testing_support

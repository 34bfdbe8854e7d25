// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/SpreadsheetTableColumns.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "library/documents/AnalysisError.h"
#include "library/office/SpreadsheetReading.h"
#include "library/office/Utf8Text.h"
#include "library/office/XmlDocument.h"
#include "library/office/XmlNode.h"
#include "library/redaction/FormulaRewrite.h"
#include "library/redaction/SpreadsheetRedaction.h"

namespace velquin::Spreadsheet {

namespace {

// A parsed A1-style cell address; a reference such as "B" with no digits keeps row 0.
struct CellReference {
  int column = 0;  // 1 for "A"
  int row = 0;     // 0 when the reference names no row
};

// Reads an optional "$", upper-case column letters in bijective base 26, an optional "$" and row
// digits, and must consume the whole text. For example, "$AB$12" gives column 1*26+2 = 28 and row
// 12. Lower-case letters, a missing column, a column past 16384 or a row past 1048576 give
// nothing.
std::optional<CellReference> cellReference(std::string_view text) {
  CellReference reference;
  std::size_t at = 0;
  if (at < text.size() && text[at] == '$') ++at;
  for (; at < text.size() && text[at] >= 'A' && text[at] <= 'Z'; ++at) {
    reference.column = reference.column * 26 + (text[at] - 'A' + 1);
    if (reference.column > 16384) return std::nullopt;
  }
  if (reference.column == 0) return std::nullopt;
  if (at < text.size() && text[at] == '$') ++at;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    reference.row = reference.row * 10 + (text[at] - '0');
    if (reference.row > 1048576) return std::nullopt;
  }
  // Rejects trailing text, such as a second ":" or a sheet prefix.
  if (at != text.size()) return std::nullopt;
  return reference;
}

struct Area {
  CellReference first;
  CellReference last;
};

// A single cell counts as a one-cell area. For example, "B2:D5" gives columns 2 to 4 with first
// row 2. An area whose first corner has no row, or whose columns run backwards, gives nothing.
std::optional<Area> areaOf(std::string_view text) {
  const std::size_t colon = text.find(':');
  const auto first = cellReference(text.substr(0, colon));
  const auto last = colon == std::string_view::npos ? first : cellReference(text.substr(colon + 1));
  if (!first || !last || first->row == 0 || last->column < first->column) return std::nullopt;
  return Area{*first, *last};
}

// Gives nothing when the part is absent or XmlDocument::parse fails.
std::optional<XmlDocument> parsedPart(const OfficePackage& package, const std::string& name) {
  const auto* bytes = package.part(name);
  if (bytes == nullptr) return std::nullopt;
  return XmlDocument::parse(asText(*bytes), XmlParseMode::keepWhitespace);
}

// The header area of a table part: its reference's first row, unless it has none.
std::optional<Area> headerArea(const XmlDocument& table) {
  const xmlNode* root = table.root();
  // A table declaring zero header rows has no header area. A missing "ref" parses as "" and also
  // gives nothing, because no column letter is found.
  if (xml::attribute(root, "headerRowCount") == "0") return std::nullopt;
  return areaOf(xml::attribute(root, "ref").value_or(""));
}

// A text that reads as a cell reference gives its column. Otherwise it gives its integer value,
// and when it is absent or not a number it gives `next`. Row "r" attributes such as "7" fail the
// cell parse, so they go through toInt.
int numberOr(const std::optional<std::string>& text, int next) {
  if (!text) return next;
  if (const auto reference = cellReference(*text)) return reference->column;
  bool ok = false;
  const int number = QString::fromStdString(*text).toInt(&ok);
  return ok ? number : next;
}

// The texts of the cells of `areas`' header rows in the worksheet `bytes`, per area.
std::vector<std::vector<QString>> headerTexts(std::string_view bytes, const std::vector<Area>& areas,
                                              const std::vector<QString>& sharedStrings) {
  // One slot per column of each area. A header cell absent from the sheet leaves an empty QString
  // in its slot.
  std::vector<std::vector<QString>> texts;
  for (const Area& area : areas) texts.emplace_back(static_cast<std::size_t>(area.last.column - area.first.column + 1));
  int rowNumber = 0;
  walkSheet(
      bytes,
      [&](xmlNode* row) {
        // A row without "r" follows the previous row, so after row 4 it is row 5. Cells below do
        // the same with their columns.
        rowNumber = numberOr(xml::attribute(row, "r"), rowNumber + 1);
        int column = 0;
        for (const xmlNode* cell : xml::childElements(row, "c")) {
          const auto reference = xml::attribute(cell, "r");
          const auto parsed = reference ? cellReference(*reference) : std::nullopt;
          column = parsed ? parsed->column : column + 1;
          for (std::size_t i = 0; i < areas.size(); ++i) {
            if (areas[i].first.row != rowNumber || column < areas[i].first.column || column > areas[i].last.column) {
              continue;
            }
            // A cell may fill slots of several areas when tables share a header row.
            texts[i][static_cast<std::size_t>(column - areas[i].first.column)] = cellText(cell, sharedStrings);
          }
        }
      },
      [](xmlNode*) {});
  return texts;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A column name as a structured reference writes it, brackets included.
QString escapedColumn(const QString& name) { return u'[' + escapedColumnName(name) + u']'; }

// Replaces each old column name in its bracketed structured-reference spelling, so a bare word in
// the formula is left alone.
bool rewriteColumns(QString& formula, const std::map<QString, QString>& renamed) {
  bool changed = false;
  for (const auto& [from, to] : renamed) {
    const QString pattern = escapedColumn(from);
    if (!formula.contains(pattern)) continue;
    formula.replace(pattern, escapedColumn(to));
    changed = true;
  }
  return changed;
}

// Rewrites the text of every element `isFormula` accepts below `node`.
template <typename Accept>
bool rewriteFormulas(xmlNode* node, const std::map<QString, QString>& renamed, Accept isFormula) {
  // Accepted elements are rewritten as a whole and not searched further; any other element is
  // searched recursively.
  bool changed = false;
  for (xmlNode* child : xml::childElements(node)) {
    if (isFormula(child)) {
      QString text = textFromUtf8(xml::stringValue(child));
      if (rewriteColumns(text, renamed)) {
        xml::setText(child, text.toStdString());
        changed = true;
      }
    } else {
      changed = rewriteFormulas(child, renamed, isFormula) || changed;
    }
  }
  return changed;
}

// A part that is absent or cannot be parsed is left unchanged. The part is serialized again only
// when some formula changed.
void rewriteDocument(OfficePackage& package, const std::string& name, const std::map<QString, QString>& renamed,
                     const std::function<bool(const xmlNode*)>& isFormula) {
  auto document = parsedPart(package, name);
  if (!document) return;
  if (rewriteFormulas(document->root(), renamed, isFormula)) {
    package.setPart(name, toBytes(document->serialize()));
  }
}

// Cells by row and column number (1 for "A"), each with the text it is to show.
using CellTexts = std::map<std::pair<int, int>, QString>;

// Rewrites the cell formulas of the worksheet `name` and makes each cell of
// `headerCells` an inline string showing its text.
void rewriteSheet(OfficePackage& package, const std::string& name, const std::map<QString, QString>& renamed,
                  const CellTexts& headerCells) {
  // walkSheet streams the sheet and writes its possibly edited XML into `rewritten`. That text is
  // stored only when a formula or a header cell changed.
  const auto* bytes = package.part(name);
  if (bytes == nullptr) return;
  bool changed = false;
  std::string rewritten;
  int rowNumber = 0;
  try {
    walkSheet(
        asText(*bytes),
        [&](xmlNode* row) {
          // Formulas are rewritten in every row, even when no header cell is to be set.
          changed = rewriteFormulas(row, renamed, [](const xmlNode* e) { return xml::localName(e) == "f"; }) || changed;
          rowNumber = numberOr(xml::attribute(row, "r"), rowNumber + 1);
          if (headerCells.empty()) return;
          int column = 0;
          for (xmlNode* cell : xml::childElements(row, "c")) {
            const auto reference = xml::attribute(cell, "r");
            const auto parsed = reference ? cellReference(*reference) : std::nullopt;
            column = parsed ? parsed->column : column + 1;
            if (const auto header = headerCells.find({rowNumber, column}); header != headerCells.end()) {
              // The cell now shows the numbered column name, so the header text and its
              // tableColumn name agree.
              writeInlineString(cell, header->second);
              changed = true;
            }
          }
        },
        [](xmlNode*) {}, &rewritten);
  } catch (const AnalysisError&) {
    return;
  }
  if (changed) package.setPart(name, toBytes(rewritten));
}

}  // namespace

// Records, per table of each worksheet, the header texts as they read now, so followHeaders can
// later see which headers changed. The areas and parts vectors stay index-aligned with the vectors
// headerTexts returns.
TableHeaders TableHeaders::read(const OfficePackage& package, const Workbook& workbook) {
  TableHeaders headers;
  for (const Workbook::Sheet& sheet : workbook.sheets) {
    std::vector<Area> areas;
    std::vector<std::string> parts;
    for (const OfficePackage::Relationship& relationship : package.relationships(sheet.path)) {
      // Only package-internal relationships whose type ends in "/table" lead to table parts. Their
      // targets are resolved relative to the worksheet.
      if (relationship.external || !endsWith(relationship.type, "/table")) continue;
      const std::string part = OfficePackage::resolveTarget(relationship.target, sheet.path);
      const auto table = parsedPart(package, part);
      if (!table) continue;
      if (const auto area = headerArea(*table)) {
        areas.push_back(*area);
        parts.push_back(part);
      }
    }
    if (areas.empty()) continue;
    const auto* bytes = package.part(sheet.path);
    if (bytes == nullptr) continue;
    auto texts = headerTexts(asText(*bytes), areas, workbook.sharedStrings);
    for (std::size_t i = 0; i < parts.size(); ++i) headers.tables_.push_back({parts[i], sheet.path, std::move(texts[i])});
  }
  return headers;
}

// Reads each table's header cells again, gives every column that was named after its old header
// the header's new text, and returns the new column names by old name. It then rewrites structured
// references in table formulas, defined names and cell formulas to use them.
std::map<QString, QString> TableHeaders::followHeaders(OfficePackage& package, const Workbook& workbook) const {
  std::map<QString, QString> renamed;
  std::map<std::string, CellTexts> headerCells;  // by worksheet part
  for (const Table& table : tables_) {
    auto document = parsedPart(package, table.part);
    const auto* sheet = package.part(table.sheet);
    if (!document || sheet == nullptr) continue;
    const auto area = headerArea(*document);
    if (!area) continue;
    std::vector<QString> now;
    try {
      // headerTexts may throw AnalysisError on a sheet it cannot walk; that table is then skipped.
      now = headerTexts(asText(*sheet), {*area}, workbook.sharedStrings).front();
    } catch (const AnalysisError&) {
      continue;
    }
    bool changed = false;
    if (xmlNode* columns = xml::firstChildElement(document->root(), "tableColumns")) {
      const std::vector<xmlNode*> elements = xml::childElements(columns, "tableColumn");
      std::vector<QString> names;
      std::vector<bool> follows;
      std::set<QString> taken;  // upper-cased, as column names are unique regardless of case
      for (std::size_t i = 0; i < elements.size(); ++i) {
        names.push_back(textFromUtf8(xml::attribute(elements[i], "name").value_or("")));
        // A column follows its header when its name still equals the header recorded by read() and
        // the header now has a different, non-empty text. Every other column keeps its name, and
        // that name is reserved first.
        follows.push_back(i < now.size() && i < table.headers.size() && !now[i].isEmpty() &&
                          now[i] != table.headers[i] && names[i] == table.headers[i]);
        if (!follows[i]) taken.insert(names[i].toUpper());
      }
      // Two headers may now read alike ("[EMAIL]"); the columns stay unique within
      // their table, the later ones numbered as applications number repeated headers.
      for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!follows[i]) continue;
        QString unique = now[i];
        // Duplicates get " 2", " 3", and so on, compared without case. For example, two headers
        // now reading "[EMAIL]" become "[EMAIL]" and "[EMAIL] 2".
        for (int number = 2; taken.contains(unique.toUpper()); ++number) unique = now[i] + u' ' + QString::number(number);
        taken.insert(unique.toUpper());
        xml::setAttribute(elements[i], "name", unique.toStdString());
        renamed.emplace(names[i], unique);
        // Only a numbered name needs its header cell rewritten; an unnumbered one already matches
        // the cell.
        if (unique != now[i]) headerCells[table.sheet][{area->first.row, area->first.column + static_cast<int>(i)}] = unique;
        changed = true;
      }
    }
    if (changed) package.setPart(table.part, toBytes(document->serialize()));
  }
  // With no column renamed, no formula can need rewriting, so the package is left untouched.
  if (renamed.empty()) return renamed;
  for (const Table& table : tables_) {
    rewriteDocument(package, table.part, renamed, [](const xmlNode* e) {
      const std::string_view name = xml::localName(e);
      return name == "calculatedColumnFormula" || name == "totalsRowFormula";
    });
  }
  rewriteDocument(package, workbook.part, renamed, [](const xmlNode* e) { return xml::localName(e) == "definedName"; });
  // operator[] gives an empty CellTexts for sheets without numbered headers, so rewriteSheet then
  // only rewrites their formulas.
  for (const Workbook::Sheet& sheet : workbook.sheets) rewriteSheet(package, sheet.path, renamed, headerCells[sheet.path]);
  return renamed;
}

}  // namespace velquin::Spreadsheet

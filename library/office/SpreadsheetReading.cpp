// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/SpreadsheetReading.h"

#include <unicode/uchar.h>

#include <exception>
#include <limits>

#include "library/documents/AnalysisError.h"
#include "library/office/OfficePackage.h"
#include "library/office/Workbook.h"
#include "library/office/WorkbookTexts.h"
#include "library/office/FormulaLiterals.h"
#include "library/office/VisibleText.h"
#include "library/office/XmlBudget.h"
#include "library/office/XmlStream.h"
#include "library/office/XmlNode.h"
#include "library/office/ZipArchive.h"
#include "library/office/Utf8Text.h"

namespace velquin::Spreadsheet {

namespace {

// The stored text of the cell's first "v" child, or a null QString when it has none.
QString firstValue(const xmlNode* cell) {
  const xmlNode* value = xml::firstChildElement(cell, "v");
  return value == nullptr ? QString() : textFromUtf8(xml::stringValue(value));
}

// Tab and the Unicode space separators count as blanks but line breaks do not, so " 7\n" is no
// index.
bool isHorizontalSpace(char32_t c) { return u_isblank(static_cast<UChar32>(c)); }

}  // namespace

// Trims horizontal blanks, takes one optional sign, then accepts only ASCII digits. " +12 " gives
// 12 and "-0" gives 0, while "-3", "3.0", "" and "+" give nothing.
std::optional<std::int64_t> sharedStringIndex(const QString& stored) {
  const std::u32string text = stored.toStdU32String();
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isHorizontalSpace(text[begin])) ++begin;
  while (end > begin && isHorizontalSpace(text[end - 1])) --end;
  bool negative = false;
  if (begin < end && (text[begin] == U'+' || text[begin] == U'-')) {
    negative = text[begin] == U'-';
    ++begin;
  }
  if (begin == end) return std::nullopt;
  std::int64_t value = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (text[i] < U'0' || text[i] > U'9') return std::nullopt;
    const int digit = static_cast<int>(text[i] - U'0');
    // This rejects the digit before the multiplication could pass the int64 maximum. With value
    // 922337203685477580, digit 8 is refused because (max - 8) / 10 is 922337203685477579, while
    // digit 7 is accepted and yields exactly the maximum.
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  // A minus sign is accepted only in front of zero.
  if (negative && value != 0) return std::nullopt;
  return value;
}

namespace {

// A cell's text as if it had no formula.
QString valueText(const xmlNode* cell, const std::vector<QString>& sharedStrings) {
  // Dispatches on "t". An absent "t" or any value other than those tested below falls through to
  // the stored "v" text.
  const auto type = xml::attribute(cell, "t");
  if (type == "s") {
    const xmlNode* value = xml::firstChildElement(cell, "v");
    if (value == nullptr) return {};
    const auto index = sharedStringIndex(textFromUtf8(xml::stringValue(value)));
    // An index that does not parse, or that points past the shared-string table, reads as empty
    // instead of failing.
    if (!index || *index >= static_cast<std::int64_t>(sharedStrings.size())) return {};
    return sharedStrings[static_cast<std::size_t>(*index)];
  }
  if (type == "inlineStr") {
    const xmlNode* inlineString = xml::firstChildElement(cell, "is");
    if (inlineString == nullptr) return {};
    std::string text;
    // OfficePackage::richText gathers the inline string's text into a UTF-8 buffer before it is
    // converted.
    OfficePackage::richText(inlineString, text);
    return textFromUtf8(text);
  }
  // Error cells read as empty even when their "v" holds text.
  if (type == "e") return {};
  return firstValue(cell);
}

}  // namespace

// Literals as short as this may be arguments (LEN("x"), TEXT(A1,"0.0")) that a
// correct value does not show, and are too short to be a value that leaves the copy.
constexpr qsizetype kShortestValue = 3;

QString FormulaCellText::text() const {
  // Example: value "42" with literals "abc" gives "42 abc", and an empty value gives just "abc".
  return value.isEmpty() ? literals.visible : value + u' ' + literals.visible;
}

std::optional<FormulaCellText> formulaCellText(const xmlNode* cell, const std::vector<QString>& sharedStrings) {
  const xmlNode* formula = xml::firstChildElement(cell, "f");
  if (formula == nullptr) return std::nullopt;
  // literalsAt starts at 0 and is set only once the cell is known to need its literals.
  FormulaCellText read{valueText(cell, sharedStrings), formulaLiterals(textFromUtf8(xml::stringValue(formula))), 0};
  bool missed = false;
  // A literal piece longer than kShortestValue whose text does not appear in the value marks the
  // value as missing it. The first such piece ends the search.
  for (const Utf16Range& piece : read.literals.pieces) {
    if (piece.length() > kShortestValue &&
        !read.value.contains(QStringView(read.literals.visible).mid(piece.lowerBound, piece.length()))) {
      missed = true;
      break;
    }
  }
  // Otherwise the cell reads as its value alone, unless the value is empty while the literals show
  // something. Example: a literal "Paid in full" with value "0" keeps the literals, but value
  // "Paid in full" does not.
  if (!missed && !(read.value.isEmpty() && !read.literals.visible.isEmpty())) return std::nullopt;
  // literalsAt points past the value and its separating space, so value "42" puts the literals at
  // 3, matching text().
  read.literalsAt = read.value.isEmpty() ? 0 : read.value.size() + 1;
  return read;
}

QString cellText(const xmlNode* cell, const std::vector<QString>& sharedStrings) {
  // A cell without "f" skips the literal reading entirely.
  if (xml::firstChildElement(cell, "f") != nullptr) {
    if (auto read = formulaCellText(cell, sharedStrings)) return read->text();
  }
  return valueText(cell, sharedStrings);
}

namespace {

// The six header and footer element names of a headerFooter.
bool isHeaderOrFooter(std::string_view name) {
  return name == "oddHeader" || name == "oddFooter" || name == "evenHeader" || name == "evenFooter" ||
         name == "firstHeader" || name == "firstFooter";
}

void appendHeadersAndFooters(xmlNode* headerFooter, std::vector<ShownText>& shown) {
  for (xmlNode* element : xml::childElements(headerFooter)) {
    if (isHeaderOrFooter(xml::localName(element))) {
      // Each shown text points to its one element with no attribute, and its visible form is what
      // headerFooterText makes of the stored text.
      shown.push_back({{element}, {}, headerFooterText(textFromUtf8(xml::stringValue(element)))});
    }
  }
}

// Missing and empty attributes are skipped, so each recorded text names an attribute that holds
// something.
void appendAttributes(xmlNode* element, std::initializer_list<const char*> names, std::vector<ShownText>& shown) {
  for (const char* name : names) {
    const auto value = xml::attribute(element, name);
    if (value && !value->empty()) shown.push_back({{element}, name, plainVisibleText(textFromUtf8(*value))});
  }
}

// A formula element's literals; the formula of an extension ("x14:formula1") stands
// in its "xm:f" child.
void appendFormula(xmlNode* formula, std::vector<ShownText>& shown) {
  if (formula == nullptr) return;
  // When the formula element has an "f" child, that child is read and becomes the element the
  // shown text points to.
  if (xmlNode* inner = xml::firstChildElement(formula, "f")) formula = inner;
  VisibleText literals = formulaLiterals(textFromUtf8(xml::stringValue(formula)));
  // Formulas without visible literals add nothing.
  if (!literals.visible.isEmpty()) shown.push_back({{formula}, {}, std::move(literals)});
}

void appendValidation(xmlNode* validation, std::vector<ShownText>& shown) {
  appendAttributes(validation, {"promptTitle", "prompt", "errorTitle", "error"}, shown);
  // Both formulas are tried in order. A missing one comes back null and appendFormula ignores it.
  for (const char* name : {"formula1", "formula2"}) appendFormula(xml::firstChildElement(validation, name), shown);
}

void appendConditionalFormatting(xmlNode* formatting, std::vector<ShownText>& shown) {
  // For each rule, its "text" attribute comes first, then each child named "formula" or "f" in
  // document order.
  for (xmlNode* rule : xml::childElements(formatting, "cfRule")) {
    appendAttributes(rule, {"text"}, shown);
    for (xmlNode* formula : xml::childElements(rule)) {
      const std::string_view name = xml::localName(formula);
      if (name == "formula" || name == "f") appendFormula(formula, shown);
    }
  }
}

// Descends through every element that is not a filter, so criteria nested at any depth below the
// autoFilter are found.
void appendFilters(xmlNode* element, std::vector<ShownText>& shown) {
  for (xmlNode* child : xml::childElements(element)) {
    const std::string_view name = xml::localName(child);
    if (name == "filter" || name == "customFilter") {
      appendAttributes(child, {"val"}, shown);
    } else {
      appendFilters(child, shown);
    }
  }
}

// The data validations and conditional formats an extension list holds (what
// Excel writes there when a list or a rule refers to another sheet).
void appendExtensions(xmlNode* element, std::vector<ShownText>& shown) {
  // Recurses into any other element. A dataValidation or conditionalFormatting found on the way is
  // read whole and not descended further.
  for (xmlNode* child : xml::childElements(element)) {
    const std::string_view name = xml::localName(child);
    if (name == "dataValidation") {
      appendValidation(child, shown);
    } else if (name == "conditionalFormatting") {
      appendConditionalFormatting(child, shown);
    } else {
      appendExtensions(child, shown);
    }
  }
}

}  // namespace

// Each branch matches one of the names walkSheet hands to onShown. Any other name yields an empty
// list.
std::vector<ShownText> shownTexts(xmlNode* element) {
  std::vector<ShownText> shown;
  const std::string_view name = xml::localName(element);
  if (name == "headerFooter") {
    appendHeadersAndFooters(element, shown);
  } else if (name == "dataValidations") {
    for (xmlNode* validation : xml::childElements(element, "dataValidation")) appendValidation(validation, shown);
  } else if (name == "hyperlinks") {
    for (xmlNode* link : xml::childElements(element, "hyperlink")) {
      appendAttributes(link, {"location", "display", "tooltip"}, shown);
    }
  } else if (name == "conditionalFormatting") {
    appendConditionalFormatting(element, shown);
  } else if (name == "autoFilter") {
    appendFilters(element, shown);
  } else if (name == "extLst") {
    appendExtensions(element, shown);
  } else if (name == "customSheetViews") {
    // Within each custom view, its filter criteria come before its headers and footers.
    for (xmlNode* view : xml::childElements(element, "customSheetView")) {
      if (xmlNode* filter = xml::firstChildElement(view, "autoFilter")) appendFilters(filter, shown);
      if (xmlNode* headerFooter = xml::firstChildElement(view, "headerFooter")) {
        appendHeadersAndFooters(headerFooter, shown);
      }
    }
  }
  return shown;
}

void walkSheet(std::string_view bytes, const std::function<void(xmlNode* row)>& onRow,
               const std::function<void(xmlNode* element)>& onShown, std::string* output, const StopCheck& stop) {
  // sheetDataSeen counts sheetData elements among the root's children. inFirstSheetData is
  // recomputed at each such child, so it is true only while inside the first sheetData.
  int sheetDataSeen = 0;
  bool inFirstSheetData = false;
  XmlStream::walk(
      bytes,
      [&](int depth, std::string_view name) {
        if (depth == 1) {
          // The increment runs only for sheetData names. A second sheetData counts 2, so its rows
          // are never selected.
          inFirstSheetData = name == "sheetData" && ++sheetDataSeen == 1;
          return name == "headerFooter" || name == "dataValidations" || name == "customSheetViews" ||
                 name == "hyperlinks" || name == "conditionalFormatting" || name == "autoFilter" ||
                 name == "extLst";
        }
        // Rows are selected only as direct children of the first sheetData. Nothing else at depth
        // 2 or deeper is handed over.
        return depth == 2 && inFirstSheetData && name == "row";
      },
      [&](xmlNode* element) {
        // Every selected element is either a row or one of the root-level names above, so the
        // local name alone routes it.
        if (xml::localName(element) == "row") {
          onRow(element);
        } else {
          onShown(element);
        }
        return true;
      },
      output, {}, stop);
}

SheetText sheetText(std::string_view bytes, const QString& name, const std::vector<QString>& sharedStrings,
                    const std::function<void(const xmlNode* cell)>& onCell, const StopCheck& stop) {
  SheetText sheet;
  sheet.name = name;
  std::vector<QString> outside;
  bool firstRow = true;
  walkSheet(
      bytes,
      [&](xmlNode* row) {
        // Every row after the first starts a new line, even a row with no cells, so each row keeps
        // its own line in the text.
        if (!firstRow) sheet.text.append(u'\n');
        firstRow = false;
        bool firstCell = true;
        for (const xmlNode* cell : xml::childElements(row, "c")) {
          if (!firstCell) sheet.text.append(u'\t');
          firstCell = false;
          // Example: a row with cells "a" and "bc" gives "a\tbc" and the ranges [0,1) and [2,4).
          const std::int64_t start = sheet.text.size();
          sheet.text.append(cellText(cell, sharedStrings));
          sheet.cells.push_back({start, static_cast<std::int64_t>(sheet.text.size())});
          // onCell sees each cell right after its range is pushed, so the callbacks stay in step
          // with cells.
          if (onCell) onCell(cell);
        }
      },
      [&](xmlNode* element) {
        // Shown texts are collected here and appended only after the walk. They therefore follow
        // all cell text, and their ranges come after every cell range.
        for (const ShownText& shown : shownTexts(element)) outside.push_back(shown.text.visible);
      },
      nullptr, stop);
  appendShownTexts(sheet, outside);
  return sheet;
}

void appendShownTexts(SheetText& sheet, const std::vector<QString>& texts) {
  for (const QString& text : texts) {
    // No leading "\n" is added to an empty page: an empty sheet with one footer "p1" gives the
    // text "p1" and the range [0,2).
    if (!sheet.text.isEmpty()) sheet.text.append(u'\n');
    const std::int64_t start = sheet.text.size();
    sheet.text.append(text);
    sheet.cells.push_back({start, static_cast<std::int64_t>(sheet.text.size())});
  }
}

std::vector<SheetText> read(const std::filesystem::path& path, const StopCheck& stop) {
  OfficePackage package;
  // Only XML parts are loaded. Allocation failure, analysis errors and a stop pass through
  // unchanged, and any other std::exception from loading becomes unreadable.
  try {
    package = OfficePackage::load(path, [](std::string_view name) { return isXmlPartName(name); }, stop);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const AnalysisError&) {
    throw;
  } catch (const WorkStopped&) {
    throw;
  } catch (const std::exception&) {
    throw AnalysisError::unreadable();
  }
  // Workbook::parse supplies the sheet list and the shared strings that every sheet reads from.
  const Workbook workbook = Workbook::parse(package);
  std::vector<SheetText> sheets;
  for (const Workbook::Sheet& sheet : workbook.sheets) {
    const auto* bytes = package.part(sheet.path);
    // A sheet whose part is missing from the package makes the whole file unreadable.
    if (bytes == nullptr) throw AnalysisError::unreadable();
    sheets.push_back(sheetText(asText(*bytes), sheet.name, workbook.sharedStrings, {}, stop));
  }
  // Texts the workbook shows outside every sheet go on the last page only.
  appendShownTexts(sheets.back(), WorkbookTexts::read(package, workbook).visible());
  return sheets;
}

std::int64_t imageCount(const std::filesystem::path& path) {
  // Any failure other than allocation reads as zero images.
  try {
    const ZipArchive archive = ZipArchive::open(path);
    std::int64_t count = 0;
    for (const auto& entry : archive.entries()) {
      // Entries whose names end in "/" are folder entries and are not counted.
      if (entry.name.starts_with("xl/media/") && !entry.name.ends_with('/')) ++count;
    }
    return count;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace velquin::Spreadsheet

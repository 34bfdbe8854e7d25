// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/SpreadsheetReading.h"

#include <unicode/uchar.h>

#include <exception>
#include <limits>

#include "library/documents/AnalysisError.h"
#include "library/office/OfficePackage.h"
#include "library/office/Workbook.h"
#include "library/office/VisibleText.h"
#include "library/office/XmlBudget.h"
#include "library/office/XmlStream.h"
#include "library/office/XmlNode.h"
#include "library/office/ZipArchive.h"
#include "library/office/Utf8Text.h"

namespace velquin::Spreadsheet {

namespace {

QString firstValue(const xmlNode* cell) {
  const xmlNode* value = xml::firstChildElement(cell, "v");
  return value == nullptr ? QString() : textFromUtf8(xml::stringValue(value));
}

bool isHorizontalSpace(char32_t c) { return u_isblank(static_cast<UChar32>(c)); }

}  // namespace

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
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (negative && value != 0) return std::nullopt;
  return value;
}

QString cellText(const xmlNode* cell, const std::vector<QString>& sharedStrings) {
  const auto type = xml::attribute(cell, "t");
  if (type == "s") {
    const xmlNode* value = xml::firstChildElement(cell, "v");
    if (value == nullptr) return {};
    const auto index = sharedStringIndex(textFromUtf8(xml::stringValue(value)));
    if (!index || *index >= static_cast<std::int64_t>(sharedStrings.size())) return {};
    return sharedStrings[static_cast<std::size_t>(*index)];
  }
  if (type == "inlineStr") {
    const xmlNode* inlineString = xml::firstChildElement(cell, "is");
    if (inlineString == nullptr) return {};
    std::string text;
    OfficePackage::richText(inlineString, text);
    return textFromUtf8(text);
  }
  if (type == "e") return {};
  if (xml::firstChildElement(cell, "v") == nullptr) {
    if (const xmlNode* formula = xml::firstChildElement(cell, "f")) {
      return formulaLiterals(textFromUtf8(xml::stringValue(formula))).visible;
    }
  }
  return firstValue(cell);
}

std::vector<xmlNode*> headersAndFooters(const xmlNode* headerFooter) {
  std::vector<xmlNode*> found;
  for (xmlNode* element : xml::childElements(headerFooter)) {
    const std::string_view name = xml::localName(element);
    if (name == "oddHeader" || name == "oddFooter" || name == "evenHeader" || name == "evenFooter" ||
        name == "firstHeader" || name == "firstFooter") {
      found.push_back(element);
    }
  }
  return found;
}

QString headerFooterSource(const xmlNode* element) { return textFromUtf8(xml::stringValue(element)); }

void walkSheet(std::string_view bytes, const std::function<void(xmlNode* row)>& onRow,
               const std::function<void(xmlNode* headerFooter)>& onHeaderFooter, std::string* output) {
  int sheetDataSeen = 0;
  bool inFirstSheetData = false;
  XmlStream::walk(
      bytes,
      [&](int depth, std::string_view name) {
        if (depth == 1) {
          inFirstSheetData = name == "sheetData" && ++sheetDataSeen == 1;
          return name == "headerFooter";
        }
        return depth == 2 && inFirstSheetData && name == "row";
      },
      [&](xmlNode* element) {
        if (xml::localName(element) == "row") {
          onRow(element);
        } else {
          onHeaderFooter(element);
        }
        return true;
      },
      output);
}

SheetText sheetText(std::string_view bytes, const QString& name, const std::vector<QString>& sharedStrings,
                    const std::function<void(const xmlNode* cell)>& onCell) {
  SheetText sheet;
  sheet.name = name;
  std::vector<QString> headers;
  bool firstRow = true;
  walkSheet(
      bytes,
      [&](xmlNode* row) {
        if (!firstRow) sheet.text.append(u'\n');
        firstRow = false;
        bool firstCell = true;
        for (const xmlNode* cell : xml::childElements(row, "c")) {
          if (!firstCell) sheet.text.append(u'\t');
          firstCell = false;
          const std::int64_t start = sheet.text.size();
          sheet.text.append(cellText(cell, sharedStrings));
          sheet.cells.push_back({start, static_cast<std::int64_t>(sheet.text.size())});
          if (onCell) onCell(cell);
        }
      },
      [&](xmlNode* headerFooter) {
        for (const xmlNode* element : headersAndFooters(headerFooter)) {
          headers.push_back(headerFooterText(headerFooterSource(element)).visible);
        }
      });
  for (const QString& header : headers) {
    if (!sheet.text.isEmpty()) sheet.text.append(u'\n');
    const std::int64_t start = sheet.text.size();
    sheet.text.append(header);
    sheet.cells.push_back({start, static_cast<std::int64_t>(sheet.text.size())});
  }
  return sheet;
}

std::vector<SheetText> read(const std::filesystem::path& path) {
  OfficePackage package;
  try {
    package = OfficePackage::load(path, [](std::string_view name) { return isXmlPartName(name); });
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    throw AnalysisError::unreadable();
  }
  const Workbook workbook = Workbook::parse(package);
  std::vector<SheetText> sheets;
  for (const Workbook::Sheet& sheet : workbook.sheets) {
    const auto* bytes = package.part(sheet.path);
    if (bytes == nullptr) throw AnalysisError::unreadable();
    sheets.push_back(sheetText(asText(*bytes), sheet.name, workbook.sharedStrings));
  }
  return sheets;
}

std::int64_t imageCount(const std::filesystem::path& path) {
  try {
    const ZipArchive archive = ZipArchive::open(path);
    std::int64_t count = 0;
    for (const auto& entry : archive.entries()) {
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/SpreadsheetPartRewrite.h"

#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "library/documents/AnalysisError.h"
#include "library/office/Utf8Text.h"
#include "library/office/XmlBudget.h"
#include "library/office/XmlNode.h"
#include "library/office/XmlPartText.h"
#include "library/office/XmlStream.h"
#include "library/redaction/FormulaRewrite.h"

namespace velquin::Spreadsheet {

bool isFormulaElement(std::string_view name) {
  // Lookup is exact and case-sensitive on the local name the caller passes.
  static const std::set<std::string_view> names = {
      "f", "formula", "formula1", "formula2", "definedName", "calculatedColumnFormula", "totalsRowFormula"};
  return names.contains(name);
}

bool isNumeral(const QString& text) {
  // Accepts "12", "-3.", ".5" and " 1e-4 ", but not "1,000", "0x1F" or an empty string.
  static const QRegularExpression numeral(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?\\s*$"));
  return numeral.match(text).hasMatch();
}

namespace {

// Attributes holding shown text wherever they stand.
bool isShownTextAttribute(std::string_view attribute) {
  static const std::set<std::string_view> names = {
      "caption", "descr", "title", "tooltip", "display", "prompt", "promptTitle", "error", "errorTitle",
      "description", "userName", "dataCaption", "rowHeaderCaption", "colHeaderCaption", "grandTotalCaption",
      "errorCaption", "missingCaption", "command", "sourceFile", "odcFile", "connection", "url", "alt"};
  return names.contains(attribute);
}

// Attributes holding shown text on the elements named.
bool isShownTextAttribute(std::string_view element, std::string_view attribute) {
  // Attributes shown anywhere are checked first; the rest depend on the element, so "name" is text
  // on a pivot field but left alone on an element not listed.
  if (isShownTextAttribute(attribute)) return true;
  if (attribute == "name") {
    static const std::set<std::string_view> elements = {
        "cacheField", "pivotField", "dataField", "pivotTableDefinition", "cNvPr", "connection", "slicer",
        "customWorkbookView", "customSheetView", "namedSheetView", "cellStyle", "queryTable", "cacheHierarchy",
        "fieldGroup", "calculatedItem", "set", "timeline", "theme", "fontScheme", "clrScheme", "fmtScheme"};
    return elements.contains(element);
  }
  // On the item elements "s", "n", "d" and "e", "v" holds the item's value.
  if (attribute == "v") return element == "s" || element == "n" || element == "d" || element == "e";
  if (attribute == "n") return element == "item";
  if (attribute == "val") {
    return element == "filter" || element == "customFilter" || element == "sheetName" || element == "name" ||
           element == "rFont";
  }
  // "typeface" counts as shown text on every element.
  if (attribute == "typeface") return true;
  if (attribute == "text") return element == "cfRule";
  return false;
}

std::string_view fromXml(const xmlChar* text) {
  // A null libxml string becomes an empty view, so an absent prefix or name never builds a view
  // from null.
  return text == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(text));
}

std::string qualifiedAttributeName(const xmlAttr* attr) {
  std::string name;
  // Gives "prefix:local" when the attribute's namespace has a prefix, otherwise the bare local
  // name; this string is the key used to read, set and remove the attribute.
  if (attr->ns != nullptr && attr->ns->prefix != nullptr) name.append(fromXml(attr->ns->prefix)).push_back(':');
  return name.append(fromXml(attr->name));
}

class Rewriter {
 public:
  // Only references are held, so the scrub and the renames must outlive the Rewriter.
  Rewriter(const ValueScrub& values, const Renames& renames) : values_(values), renames_(renames) {}

  // Whether the part being rewritten is one the workbook needs: only there does an
  // attribute not listed lose its values rather than the part leave.
  void rewritingNeededPart(bool needed) { needed_ = needed; }

  void element(xmlNode* node) {
    // Runs before the name is read, since it may rename the element from "n" to "m"; the
    // attributes are then handled as those of "m".
    if (xml::localName(node) == "n") missingWhereChosen(node);
    const std::string_view name = xml::localName(node);
    attributes(node, name);
    for (xmlNode* child = node->children; child != nullptr;) {
      // The next sibling is saved first because a comment or processing instruction is unlinked
      // and freed inside the loop.
      xmlNode* const next = child->next;
      if (child->type == XML_COMMENT_NODE || child->type == XML_PI_NODE) {
        xmlUnlinkNode(child);
        xmlFreeNode(child);
      } else if (child->type == XML_ELEMENT_NODE) {
        element(child);
      } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
        const QString text = textFromUtf8(fromXml(child->content));
        const QString replaced = textOf(node, name, text);
        // Only changed text is written back, converted to UTF-8 for libxml.
        if (replaced != text) xmlNodeSetContent(child, reinterpret_cast<const xmlChar*>(replaced.toStdString().c_str()));
      }
      child = next;
    }
    // Runs after the children, so the column names are made unique as they stand after renaming
    // and replacement.
    if (name == "table") uniqueColumnNames(node);
  }

 private:
  QString replaced(const QString& text) const {
    // A number cannot carry a placeholder inside it, so it is replaced only when it matches a
    // value as a whole.
    if (isNumeral(text)) return whole(text);
    return QString::fromStdU16String(values_.replaceAll(text.toStdU16String()));
  }

  QString whole(const QString& text) const {
    // The text is trimmed before matching, so " 42 " matches a value 42 and is replaced, spaces
    // included, by the bare placeholder; no match returns the text unchanged.
    const auto placeholder = values_.wholeValue(text.trimmed().toStdU16String());
    return placeholder ? QString::fromStdU16String(*placeholder) : text;
  }

  QString textOf(const xmlNode* node, std::string_view name, const QString& text) const {
    // Names are renamed across the whole formula, then table columns; only afterwards are values
    // replaced, and only inside string literals, so references and function names keep their
    // syntax.
    if (isFormulaElement(name)) {
      return replaceInStringLiterals(renameColumns(renameNames(text, renames_.names), renames_.columns),
                                     [&](const QString& literal) { return replaced(literal); });
    }
    // A cell with no "t" counts as "n"; any type but "str" and "inlineStr" (a number, a
    // shared-string index, a boolean, an error) changes only as a whole value.
    if (name == "v" && node->parent != nullptr && xml::localName(node->parent) == "c") {
      const std::string type = xml::attribute(node->parent, "t").value_or("n");
      if (type != "str" && type != "inlineStr") return whole(text);
    }
    return replaced(text);
  }

  static QString renamed(const std::map<QString, QString>& renames, const QString& name) {
    // Keys are stored upper-cased, so the lookup upper-cases too; a name not in the map comes back
    // unchanged.
    const auto found = renames.find(name.toUpper());
    return found == renames.end() ? name : found->second;
  }

  // The quoted literals of a number format, each replaced as a text.
  QString formatCode(const QString& code) const {
    QString out;
    qsizetype at = 0;
    // For the code 0 "kg", the text before the first quote and the quote itself are copied, "kg"
    // is replaced, the closing quote is added and scanning resumes after it; an opening quote with
    // no closing one leaves the rest as it is.
    while (at < code.size()) {
      const qsizetype open = code.indexOf(u'"', at);
      const qsizetype close = open < 0 ? -1 : code.indexOf(u'"', open + 1);
      if (close < 0) {
        out += code.mid(at);
        break;
      }
      out += code.mid(at, open + 1 - at) + replaced(code.mid(open + 1, close - open - 1)) + u'"';
      at = close + 1;
    }
    return out;
  }

  std::optional<QString> attributeOf(const xmlNode* node, std::string_view element, std::string_view attribute,
                                     const QString& value) const {
    // Returning a value here, even an unchanged name, keeps these names out of the text handling
    // below, so they are never given a placeholder.
    if (element == "definedName" && attribute == "name") return renamed(renames_.names, value);
    if (element == "table" && (attribute == "name" || attribute == "displayName")) return renamed(renames_.names, value);
    if (element == "worksheetSource" && attribute == "name") return renamed(renames_.names, value);
    if (element == "tableColumn" && attribute == "name") return renamed(renames_.columns, value);
    if (attribute == "formatCode") return formatCode(value);
    if (element == "Relationship" && attribute == "Target") {
      // An internal target gives nullopt here, and mayHoldText refuses "Target", so only external
      // targets are replaced.
      if (xml::attribute(node, "TargetMode") != "External") return std::nullopt;
      return replaced(value);
    }
    if (isShownTextAttribute(element, attribute)) return replaced(value);
    return std::nullopt;
  }

  // Whether an attribute not listed may hold text: it names no markup and is no
  // relationship's target.
  static bool mayHoldText(const xmlAttr* attr) {
    // Target and TargetMode are excluded by local name on any element.
    const std::string_view local = fromXml(attr->name);
    if (local == "Target" || local == "TargetMode") return false;
    return !isMarkupAttribute(qualifiedAttributeName(attr),
                              attr->ns == nullptr ? std::string_view() : fromXml(attr->ns->href));
  }

  // Replaces the values in the listed attributes; in any other attribute that may
  // hold text a value is replaced too, except that a number, which cannot take a
  // placeholder, goes with its attribute when it is a value as a whole.
  void attributes(xmlNode* node, std::string_view element) {
    // Changes and removals are collected first and applied after the loop, so the attribute list
    // being walked is not altered under the iterator.
    std::vector<std::pair<std::string, std::string>> changes;
    std::vector<std::string> dropped;
    for (xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) {
      const std::string qualified = qualifiedAttributeName(attr);
      // The value is read back by its qualified name; an attribute that reads as absent is
      // skipped.
      const std::optional<std::string> stored = xml::attribute(node, qualified);
      if (!stored) continue;
      const QString value = textFromUtf8(*stored);
      auto replacement = attributeOf(node, element, fromXml(attr->name), value);
      // In a part that is not needed, an unlisted attribute stays as it is, and the check after
      // the rewrite loop may then remove the part.
      if (!replacement && needed_ && mayHoldText(attr)) {
        if (isNumeral(value)) {
          // An unlisted numeric attribute is removed only when it is a value as a whole; any other
          // number stays and never passes through replaceAll.
          if (whole(value) != value) dropped.push_back(qualified);
          continue;
        }
        replacement = replaced(value);
      }
      if (replacement && *replacement != value) changes.emplace_back(qualified, replacement->toStdString());
    }
    for (const auto& [qualified, value] : changes) xml::setAttribute(node, qualified, value);
    for (const std::string& qualified : dropped) xml::removeAttribute(node, qualified);
  }

  // A number of a pivot cache ("n", its value in "v") that is a chosen value as a
  // whole cannot take a placeholder: the item becomes a missing one ("m"), keeping
  // its other attributes and its place, so every index into the items still holds.
  void missingWhereChosen(xmlNode* number) const {
    const auto value = xml::attribute(number, "v");
    // The item is left untouched unless "v" is a number that whole() would replace.
    if (!value || !isNumeral(textFromUtf8(*value)) || whole(textFromUtf8(*value)) == textFromUtf8(*value)) return;
    xml::removeAttribute(number, "v");
    xmlNodeSetName(number, reinterpret_cast<const xmlChar*>("m"));
    if (xmlNode* items = number->parent; items != nullptr && xml::localName(items) == "sharedItems") {
      // The parent "sharedItems" is marked as holding a blank because one of its items is now
      // missing.
      xml::setAttribute(items, "containsBlank", "1");
    }
  }

  // Two columns of one table may not share a name, whatever the replacements made
  // of them.
  static void uniqueColumnNames(xmlNode* table) {
    const xmlNode* columns = xml::firstChildElement(table, "tableColumns");
    if (columns == nullptr) return;
    std::set<QString> taken;
    for (xmlNode* column : xml::childElements(columns, "tableColumn")) {
      const QString name = textFromUtf8(xml::attribute(column, "name").value_or(""));
      QString unique = name;
      // Comparison is upper-cased: columns "[NAME]" and "[name]" become "[NAME]" and "[name] 2"; a
      // column without a name counts as an empty one.
      for (int number = 2; taken.contains(unique.toUpper()); ++number) unique = name + u' ' + QString::number(number);
      taken.insert(unique.toUpper());
      if (unique != name) xml::setAttribute(column, "name", unique.toStdString());
    }
  }

  const ValueScrub& values_;
  const Renames& renames_;
  bool needed_ = false;
};

// Whether the bytes mention one of the old names (upper-cased keys), ASCII case
// ignored: a formula may write a name in any case.
bool mentionsAny(std::string_view bytes, const Renames& renames) {
  // The keys are already upper-cased; each byte is compared after toupper, so the part may write a
  // name in another case.
  const auto sameLetter = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  };
  for (const auto* map : {&renames.names, &renames.columns}) {
    for (const auto& [old, fresh] : *map) {
      const std::string key = old.toStdString();
      // Any mention, even in plain text, makes the part one to rewrite; the renaming itself is
      // left to the Rewriter.
      if (std::search(bytes.begin(), bytes.end(), key.begin(), key.end(), sameLetter) != bytes.end()) return true;
    }
  }
  return false;
}

bool indispensable(const std::string& name, const OfficePackage::NameSet& kept) {
  // Relationship parts and the content types count as needed whatever `kept` holds: their failures
  // throw and their unlisted attributes are rewritten.
  return kept.contains(name) || name.ends_with(".rels") || samePartName(name, "[Content_Types].xml");
}

}  // namespace

std::vector<std::string> rewritePartsHolding(OfficePackage& package, const ValueScrub& values, const Renames& renames,
                                             const OfficePackage::NameSet& kept, const StopCheck& stop) {
  Rewriter rewriter(values, renames);
  OfficePackage::NameSet unrewritable;
  // Iterating a copy of the order keeps the loop independent of the package while parts are
  // replaced.
  const std::vector<std::string> names = package.order;
  for (const std::string& name : names) {
    if (!isXmlPartName(name)) continue;
    throwIfStopped(stop);
    const auto* bytes = package.part(name);
    // A part is skipped when absent, when neither a value nor an old name may stand in it, or when
    // it is not clean UTF-8; skipped parts still meet the check after this loop.
    if (bytes == nullptr || !(values.mayHold(asText(*bytes), stop) || mentionsAny(asText(*bytes), renames)) ||
        !XmlPartText::decode(asText(*bytes)).isCleanUtf8()) {
      continue;
    }
    // A 300 KB part is built whole from its root; a 5 MB sheet is handed over per child of the
    // root, except "sheetData", whose rows come one at a time at depth 2.
    const bool whole = bytes->size() <= kWholePartBytes;
    // The rewriter is shared by all parts, so whether this part is needed is set before each walk.
    rewriter.rewritingNeededPart(indispensable(name, kept));
    std::string rewritten;
    try {
      XmlStream::walk(
          asText(*bytes),
          [whole](int depth, std::string_view element) {
            return whole ? depth == 0 : (depth == 1 && element != "sheetData") || depth == 2;
          },
          [&](xmlNode* element) {
            rewriter.element(element);
            return true;
          },
          &rewritten, {}, stop);
    } catch (const AnalysisError& error) {
      // A needed part that cannot be streamed ends the rewrite with its error case kept; any other
      // is marked for removal and left unwritten.
      if (indispensable(name, kept)) throw AnalysisError(error.errorCase(), name + " could not be rewritten");
      unrewritable.insert(name);
      continue;
    }
    package.setPart(name, toBytes(rewritten));
  }
  // This pass covers every part, XML or not and rewritten or not, and marks for removal each part
  // not needed where partHolds still finds a value.
  for (const std::string& name : package.order) {
    const auto* bytes = package.part(name);
    throwIfStopped(stop);
    if (bytes != nullptr && !indispensable(name, kept) && values.partHolds(name, asText(*bytes), stop)) {
      unrewritable.insert(name);
    }
  }
  // No note is returned when nothing is removed, and one note however many parts go.
  if (unrewritable.empty()) return {};
  package.removeParts(unrewritable);
  return {"parts that could not be rewritten removed"};
}

}  // namespace velquin::Spreadsheet

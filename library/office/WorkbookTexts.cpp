// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/WorkbookTexts.h"

#include <cctype>
#include <set>

#include "library/documents/AnalysisError.h"
#include "library/office/FormulaLiterals.h"
#include "library/office/Utf8Text.h"
#include "library/office/XmlNode.h"

namespace velquin {

namespace {

// The DrawingML main namespace URI. Paragraphs and text runs are recognised by this URI, so any
// prefix a part binds to it matches.
constexpr std::string_view kDrawingMain = "http://schemas.openxmlformats.org/drawingml/2006/main";

// Reads a package part as a tree that keeps whitespace-only text, because a changed part is
// serialized back whole. A missing part counts as unreadable. A refused parse maps pastLimit to
// tooLarge and every other refusal to unreadable.
XmlDocument parsed(const OfficePackage& package, const std::string& name) {
  const auto* bytes = package.part(name);
  if (bytes == nullptr) throw AnalysisError::unreadable();
  // This default holds if parse() leaves the refusal unset, so such a failure still reads as
  // unreadable.
  XmlRefusal refusal = XmlRefusal::notWellFormed;
  auto document = XmlDocument::parse(asText(*bytes), XmlParseMode::keepWhitespace, &refusal);
  if (!document) {
    if (refusal == XmlRefusal::pastLimit) throw AnalysisError::tooLarge();
    throw AnalysisError::unreadable();
  }
  return std::move(*document);
}

// False for an element in no namespace. The test compares the URI and never the prefix.
bool inDrawingNamespace(const xmlNode* element) {
  return element->ns != nullptr && element->ns->href != nullptr &&
         std::string_view(reinterpret_cast<const char*>(element->ns->href)) == kDrawingMain;
}

// Gathers a paragraph's text elements in document order at any depth, without descending into a
// text element itself. For example, a paragraph whose two runs hold "Hel" and "lo" yields both
// elements, which readPart joins as "Hello".
void collectRuns(xmlNode* node, std::vector<xmlNode*>& runs) {
  for (xmlNode* child : xml::childElements(node)) {
    if (xml::localName(child) == "t" && inDrawingNamespace(child)) {
      runs.push_back(child);
    } else {
      collectRuns(child, runs);
    }
  }
}

// True only for a "v" whose parent is a "pt" inside "strCache", "strLit" or "lvl". A "v" under a
// point of any other parent, such as a numeric cache, fails the name test.
bool isCachedString(const xmlNode* value) {
  const xmlNode* point = value->parent;
  if (point == nullptr || point->type != XML_ELEMENT_NODE || xml::localName(point) != "pt") return false;
  const xmlNode* cache = point->parent;
  if (cache == nullptr || cache->type != XML_ELEMENT_NODE) return false;
  const std::string_view name = xml::localName(cache);
  return name == "strCache" || name == "strLit" || name == "lvl";
}

// substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
// of throwing.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// For example, "xl/tables/table1.xml" passes for "xl/tables/", while
// "xl/tables/_rels/table1.xml.rels" fails both the suffix test and the "/_rels/" test.
bool isXmlPartOf(std::string_view name, std::string_view folder) {
  return startsWith(name, folder) && name.ends_with(".xml") && name.find("/_rels/") == std::string_view::npos;
}

bool isPivotCachePart(std::string_view name) {
  return (startsWith(name, "xl/pivotCache/pivotCacheDefinition") || startsWith(name, "xl/pivotCache/pivotCacheRecords")) &&
         name.ends_with(".xml");
}

// The attributes of an element that hold text a user wrote, by part kind.
std::vector<const char*> shownAttributes(WorkbookTexts::PartKind kind, std::string_view element) {
  using Kind = WorkbookTexts::PartKind;
  // An attribute the element lacks reads as empty and add drops it, so listing extra names here
  // adds nothing.
  if (kind == Kind::drawing && element == "cNvPr") return {"name", "title", "descr"};
  if (kind == Kind::drawing && (element == "hlinkClick" || element == "hlinkHover")) return {"tooltip"};
  if (kind == Kind::externalCache && element == "sheetName") return {"val"};
  if (kind == Kind::connections && element == "connection") return {"name", "description"};
  if (kind == Kind::connections && element == "dbPr") return {"connection", "command"};
  if (kind == Kind::connections && element == "olapPr") return {"localConnection"};
  if (kind == Kind::connections && element == "webPr") return {"url", "post", "editPage"};
  if (kind == Kind::connections && element == "textPr") return {"sourceFile"};
  if (kind == Kind::connections && element == "parameter") return {"name", "prompt", "string"};
  if (kind == Kind::namedSheetViews && element == "namedSheetView") return {"name"};
  if (kind == Kind::tables && (element == "filter" || element == "customFilter")) return {"val"};
  // Any other pairing of kind and element gives no attributes; readPart still visits the element's
  // children.
  return {};
}

// Matches only a TargetMode of exactly "External", so internal targets, which are part names, are
// never read.
bool isExternalRelationship(const xmlNode* element) {
  return xml::localName(element) == "Relationship" && xml::attribute(element, "TargetMode") == "External";
}

// A chart's string point or series name as chartEx stores it: the text in the
// element itself.
bool isChartExString(const xmlNode* element) {
  // An element whose parent is not an element, such as the root, never matches.
  const xmlNode* parent = element->parent;
  if (parent == nullptr || parent->type != XML_ELEMENT_NODE) return false;
  const std::string_view name = xml::localName(element);
  const std::string_view parentName = xml::localName(parent);
  return (name == "pt" && parentName == "lvl") || (name == "v" && parentName == "txData");
}

}  // namespace

// Tests run in this order and the first match wins. The ".rels" test comes last, so it catches
// relationships parts in any folder, e.g. "xl/drawings/_rels/drawing1.xml.rels", which the drawing
// test rejects for its "/_rels/". A name that matches nothing gives nullopt.
std::optional<WorkbookTexts::PartKind> WorkbookTexts::kindOf(std::string_view name) {
  if (showsDrawingText(name)) return PartKind::drawing;
  if (isPivotCachePart(name)) return PartKind::pivotCache;
  for (const std::string_view folder : {"xl/slicers/", "xl/slicerCaches/", "xl/timelines/", "xl/timelineCaches/"}) {
    if (isXmlPartOf(name, folder)) return PartKind::captions;
  }
  if (isXmlPartOf(name, "xl/richData/")) return PartKind::richValues;
  if (isXmlPartOf(name, "xl/externalLinks/")) return PartKind::externalCache;
  // Only this exact name counts as a connections part.
  if (name == "xl/connections.xml") return PartKind::connections;
  if (isXmlPartOf(name, "xl/namedSheetViews/")) return PartKind::namedSheetViews;
  if (isXmlPartOf(name, "xl/tables/")) return PartKind::tables;
  if (name.ends_with(".rels")) return PartKind::relationships;
  return std::nullopt;
}

bool showsDrawingText(std::string_view partName) {
  return (startsWith(partName, "xl/drawings/") || startsWith(partName, "xl/charts/") ||
          startsWith(partName, "xl/diagrams/")) &&
         partName.ends_with(".xml") && partName.find("/_rels/") == std::string_view::npos;
}

void WorkbookTexts::readPart(const OfficePackage& package, const std::string& name, PartKind kind) {
  // The tree is stored before any text is taken, so the node pointers kept in texts_ point into a
  // document that parts_ owns. `part` is its index, which replace() uses to find the part to write
  // back.
  parts_.emplace_back(name, parsed(package, name));
  const std::size_t part = parts_.size() - 1;
  // Empty texts are dropped, so texts_ holds only non-empty ones and every index counts only
  // those.
  const auto add = [&](std::vector<xmlNode*> elements, std::string attribute, const std::string& text) {
    if (!text.empty()) {
      texts_.push_back({part, {std::move(elements), std::move(attribute), plainVisibleText(textFromUtf8(text))}});
    }
  };
  const auto addAttributes = [&](xmlNode* node, const std::vector<const char*>& attributes) {
    for (const char* attribute : attributes) add({node}, attribute, xml::attribute(node, attribute).value_or(""));
  };
  // Uses an explicit stack. Children are pushed in reverse so the first child is popped next: a
  // node with children A, B and C pushes C, B, A, and A is visited first.
  std::vector<xmlNode*> pending{parts_.back().second.root()};
  // Depth first, in document order.
  while (!pending.empty()) {
    xmlNode* node = pending.back();
    pending.pop_back();
    const std::string_view local = xml::localName(node);
    // In a pivot cache, a "cacheField" gives its "name" and an "s" shared item gives its "v".
    if (kind == PartKind::pivotCache && (local == "cacheField" || local == "s")) {
      const char* attribute = local == "s" ? "v" : "name";
      add({node}, attribute, xml::attribute(node, attribute).value_or(""));
    } else if (kind == PartKind::drawing && local == "p" && inDrawingNamespace(node)) {
      std::vector<xmlNode*> runs;
      collectRuns(node, runs);
      std::string joined;
      for (const xmlNode* run : runs) joined += xml::stringValue(run);
      add(std::move(runs), {}, joined);
      // The joined runs form one text. Skipping the paragraph's children keeps the runs from being
      // read a second time.
      continue;
    } else if ((kind == PartKind::drawing && ((local == "v" && isCachedString(node)) || isChartExString(node))) ||
               (kind == PartKind::richValues && local == "v") ||
               (kind == PartKind::externalCache && local == "v" && node->parent != nullptr &&
                xml::localName(node->parent) == "cell")) {
      add({node}, {}, xml::stringValue(node));
      // The element's whole string value is one text, and its children are not visited.
      continue;
    } else if (kind == PartKind::captions) {
      // Every element of a slicer or timeline part is checked; add drops those with no caption.
      add({node}, "caption", xml::attribute(node, "caption").value_or(""));
    } else if (kind == PartKind::relationships && isExternalRelationship(node)) {
      const std::string target = xml::attribute(node, "Target").value_or("");
      // External targets go through linkText instead of plainVisibleText. An empty Target is
      // dropped here as well.
      if (!target.empty()) texts_.push_back({part, {{node}, "Target", linkText(textFromUtf8(target))}});
    } else {
      addAttributes(node, shownAttributes(kind, local));
    }
    // Only the paragraph and value branches skip this, because they continue.
    const std::vector<xmlNode*> children = xml::childElements(node);
    for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(*child);
  }
}

WorkbookTexts WorkbookTexts::read(const OfficePackage& package, const Workbook& workbook) {
  WorkbookTexts texts;
  // The workbook part is always parts_[0], so sheet names and defined names carry part index 0.
  texts.parts_.emplace_back(workbook.part, parsed(package, workbook.part));
  if (xmlNode* sheets = xml::firstChildElement(texts.parts_.back().second.root(), "sheets")) {
    for (xmlNode* sheet : xml::childElements(sheets, "sheet")) {
      const std::string name = xml::attribute(sheet, "name").value_or("");
      if (!name.empty()) texts.texts_.push_back({0, {{sheet}, "name", plainVisibleText(textFromUtf8(name))}});
    }
  }
  // Only non-empty sheet names were added, so the indices below sheetNames_ are exactly the sheet
  // names. replace() relies on this.
  texts.sheetNames_ = texts.texts_.size();
  if (xmlNode* names = xml::firstChildElement(texts.parts_.back().second.root(), "definedNames")) {
    for (xmlNode* name : xml::childElements(names, "definedName")) {
      // Only the string literals of the definedName's formula become a text. A name whose formula
      // holds none is skipped.
      VisibleText literals = formulaLiterals(textFromUtf8(xml::stringValue(name)));
      if (!literals.visible.isEmpty()) texts.texts_.push_back({0, {{name}, {}, std::move(literals)}});
    }
  }
  // Parts are read in package order, and parts kindOf does not recognise are skipped.
  for (const std::string& part : package.order) {
    const auto kind = kindOf(part);
    if (!kind) continue;
    texts.readPart(package, part, *kind);
  }
  return texts;
}

// Gives one string per text, index for index, which is the index space replace() takes.
std::vector<QString> WorkbookTexts::visible() const {
  std::vector<QString> all;
  all.reserve(texts_.size());
  for (const Text& text : texts_) all.push_back(text.shown.text.visible);
  return all;
}

std::set<QString> WorkbookTexts::replace(
    OfficePackage& package, const std::map<std::size_t, std::vector<VisibleText::Replacement>>& replacements) const {
  std::set<QString> sheetsToRename;
  std::set<std::size_t> changed;
  for (const auto& [index, wanted] : replacements) {
    // Indices past the end are ignored.
    if (index >= texts_.size()) continue;
    if (index < sheetNames_) {
      // Sheet names are keyed by their shown name, so two replacements within the same sheet name
      // return it once.
      sheetsToRename.insert(texts_[index].shown.text.visible);
      continue;
    }
    texts_[index].shown.replace(wanted);
    // `changed` is a set, so a part with many replaced texts is serialized once.
    changed.insert(texts_[index].part);
  }
  // Every edit is applied before any part is written, so each written part carries all of its
  // replacements.
  for (const std::size_t part : changed) {
    package.setPart(parts_[part].first, toBytes(parts_[part].second.serialize()));
  }
  return sheetsToRename;
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/SpreadsheetCleanup.h"

#include <QImage>

#include <algorithm>
#include <exception>
#include <optional>

#include "library/documents/AnalysisError.h"
#include "library/office/XmlBudget.h"
#include "library/office/XmlPartText.h"
#include "library/office/XmlStream.h"
#include "library/office/XmlNode.h"
#include "library/images/ImageWriter.h"

namespace velquin::Spreadsheet {

// The template holds only namespace declarations and no property elements, so nothing from the
// original core part survives replacing it.
const std::string_view coreTemplate =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<cp:coreProperties"
    " xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
    " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
    " xmlns:dcterms=\"http://purl.org/dc/terms/\""
    " xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/>";

// The only value this template carries is the Application element.
const std::string_view appTemplate =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Properties"
    " xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\""
    " xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
    "<Application>Microsoft Excel</Application></Properties>";

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Only A–Z change, so bytes of multibyte UTF-8 characters are left as they are. It is used for
// case-insensitive name tests.
std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The targets of every non-external relationship, in any relationships part, whose
// type ends in one of `suffixes`.
OfficePackage::NameSet relatedTargets(const OfficePackage& package, std::initializer_list<std::string_view> suffixes) {
  OfficePackage::NameSet targets;
  // Every part whose name ends in ".rels" is read, the package-level one included.
  for (const std::string& name : package.order) {
    if (!endsWith(name, ".rels")) continue;
    // Targets are resolved relative to the part the relationships belong to, not relative to the
    // ".rels" part itself.
    const std::string source = OfficePackage::sourcePart(name);
    for (const auto& relationship : package.relationships(source)) {
      // External targets name no part of the package, so there is nothing to remove for them.
      if (relationship.external) continue;
      const bool wanted = std::any_of(suffixes.begin(), suffixes.end(),
                                      [&](std::string_view suffix) { return endsWith(relationship.type, suffix); });
      // Being a set, several relationships reaching the same part yield one name.
      if (wanted) targets.insert(OfficePackage::resolveTarget(relationship.target, source));
    }
  }
  return targets;
}

// Rewrites every worksheet and chart sheet that lost relationships as a stream: each
// element below the root other than "sheetData" goes through `edit(element,
// removedIds)`, which returns false to leave it out. A sheet that cannot be read is
// left as it is.
template <typename Edit>
void editWorksheets(OfficePackage& package, const std::map<std::string, std::set<std::string>>& removed, Edit edit) {
  // `removed` maps each source part to the relationship ids removeParts took from it.
  for (const auto& entry : removed) {
    const std::string& source = entry.first;
    const std::set<std::string>& ids = entry.second;
    // Only worksheet and chart-sheet sources are rewritten; other sources that lost relationships
    // are not edited here.
    if (!source.starts_with("xl/worksheets/") && !source.starts_with("xl/chartsheets/")) continue;
    const auto* bytes = package.part(source);
    if (bytes == nullptr) continue;
    std::string rewritten;
    try {
      // The depth-1 predicate keeps "sheetData" from ever being built as a tree, so large cell
      // data streams through unchanged. Only the other top-level elements reach `edit`.
      XmlStream::walk(
          asText(*bytes), [](int depth, std::string_view name) { return depth == 1 && name != "sheetData"; },
          [&](xmlNode* element) { return edit(element, ids); }, &rewritten);
    } catch (const AnalysisError&) {
      // On a parse failure nothing is written back, so the part keeps its original bytes.
      continue;
    }
    package.setPart(source, toBytes(rewritten));
  }
}

bool namesRemoved(const xmlNode* element, const std::set<std::string>& ids) {
  // An element without a relationship attribute never counts as naming a removed part.
  const auto id = xml::relationshipAttribute(element);
  return id && ids.contains(*id);
}

bool hasElementChild(const xmlNode* node) { return !xml::childElements(node).empty(); }

// The elements named `name` anywhere below `node`.
void collectNamed(xmlNode* node, std::string_view name, std::vector<xmlNode*>& found) {
  // The search stops at a match: a same-named element nested inside a match is not collected
  // separately.
  for (xmlNode* child : xml::childElements(node)) {
    if (xml::localName(child) == name) {
      found.push_back(child);
    } else {
      collectNamed(child, name, found);
    }
  }
}

// Removes from `top`, an element below a worksheet's root, the `object` elements that
// name removed relationships, each with its fallback form: the nearest enclosing
// AlternateContent. False when `top` itself goes: it is such an AlternateContent, or
// a `list` element left without elements.
bool dropRemovedObjects(xmlNode* top, const std::set<std::string>& ids, std::string_view object,
                        std::string_view list) {
  std::vector<xmlNode*> objects;
  collectNamed(top, object, objects);
  std::set<xmlNode*> doomed;
  for (xmlNode* found : objects) {
    if (!namesRemoved(found, ids)) continue;
    xmlNode* outermost = found;
    // The climb may go above `top`; without an AlternateContent ancestor the object element itself
    // is doomed.
    for (xmlNode* up = found->parent; up != nullptr; up = up->parent) {
      if (xml::localName(up) == "AlternateContent") {
        outermost = up;
        break;
      }
    }
    doomed.insert(outermost);
  }
  // When `top` itself is doomed, the caller drops it whole, so nothing needs detaching.
  if (doomed.contains(top)) return false;
  // Nodes inside another doomed node go with it.
  std::vector<xmlNode*> detachable;
  for (xmlNode* node : doomed) {
    bool inside = false;
    // A node under another doomed node is skipped, so it is not detached a second time after its
    // ancestor already took it out.
    for (xmlNode* up = node->parent; up != nullptr && !inside; up = up->parent) inside = doomed.contains(up);
    if (!inside) detachable.push_back(node);
  }
  for (xmlNode* node : detachable) xml::detach(node);
  // For example, an "oleObjects" list whose two objects were both removed has no element children
  // left, so it is dropped. An emptied element of any other name is kept.
  return !(xml::localName(top) == list && !hasElementChild(top));
}

bool startsWithAny(const OfficePackage::Bytes& bytes, std::initializer_list<std::string_view> signatures) {
  const std::string_view text = asText(bytes);
  return std::any_of(signatures.begin(), signatures.end(),
                     [&](std::string_view signature) { return text.starts_with(signature); });
}

// Archives and compound files hide their content from the text proof.
bool isOpaqueContainer(const OfficePackage::Bytes& bytes) {
  return startsWithAny(bytes, {std::string_view("PK\x03\x04", 4), std::string_view("\xD0\xCF\x11\xE0", 4)});
}

// So do compressed streams: gzip, zlib with the default window, bzip2, xz, zstd.
bool isCompressed(const OfficePackage::Bytes& bytes) {
  return startsWithAny(bytes, {std::string_view("\x1F\x8B", 2), std::string_view("\x78\x9C", 2),
                               std::string_view("\x78\xDA", 2), std::string_view("\x78\x01", 2),
                               std::string_view("BZh", 3), std::string_view("\xFD" "7zXZ\x00", 6),
                               std::string_view("\x28\xB5\x2F\xFD", 4)});
}

// The XML part written in UTF-8, its declaration naming that encoding; nothing when
// the part already is UTF-8 or does not decode cleanly in its own encoding.
std::optional<std::string> inUtf8(std::string_view bytes) {
  const XmlPartText decoded = XmlPartText::decode(bytes);
  // Nothing is converted when the part fails to decode cleanly in its own encoding or is already
  // clean UTF-8.
  if (!decoded.clean || decoded.isCleanUtf8()) return std::nullopt;
  std::string text = QString::fromStdU16String(decoded.text).toStdString();
  if (text.starts_with("<?xml")) {
    const std::size_t end = text.find("?>");
    // The search starts at 5, just past "<?xml". Only the first quoted value after "encoding" is
    // replaced, and only when it closes before "?>": encoding="UTF-16" becomes encoding="UTF-8".
    // Text without a declaration is returned converted, with none added.
    const std::size_t key = text.find("encoding", 5);
    const std::size_t open = key == std::string::npos ? key : text.find_first_of("\"'", key);
    const std::size_t close = open == std::string::npos ? open : text.find(text[open], open + 1);
    if (end != std::string::npos && close != std::string::npos && close < end) text.replace(open + 1, close - open - 1, "UTF-8");
  }
  return text;
}

}  // namespace

void removeComments(OfficePackage& package) {
  const auto targets = relatedTargets(package, {"/comments", "/threadedComment", "/vmlDrawing", "/person"});
  // removeParts reports which relationship ids each source lost; the worksheet edit below uses
  // this to find the elements that named them.
  const auto removed = package.removeParts(targets);
  editWorksheets(package, removed, [](xmlNode* element, const std::set<std::string>& ids) {
    const auto name = xml::localName(element);
    // A legacyDrawing element that names a part still present is kept.
    return !((name == "legacyDrawing" || name == "legacyDrawingHF") && namesRemoved(element, ids));
  });
}

void scrubDocProps(OfficePackage& package) {
  OfficePackage::NameSet names = relatedTargets(package, {"/metadata/thumbnail"});
  for (const std::string& name : package.order) {
    // Calculation chains are matched by suffix, so one in any folder goes.
    if (name == "docProps/custom.xml" || endsWith(name, "/calcChain.xml")) names.insert(name);
  }
  package.removeParts(names);
  // Both parts are overwritten only when present; a missing one is not added.
  if (package.part("docProps/core.xml") != nullptr) package.setPart("docProps/core.xml", toBytes(coreTemplate));
  if (package.part("docProps/app.xml") != nullptr) package.setPart("docProps/app.xml", toBytes(appTemplate));
}

bool removeEmbeddedObjects(OfficePackage& package) {
  const auto targets = relatedTargets(package, {"/oleObject", "/package"});
  const auto removed = package.removeParts(targets);
  editWorksheets(package, removed, [](xmlNode* element, const std::set<std::string>& ids) {
    return dropRemovedObjects(element, ids, "oleObject", "oleObjects");
  });
  // This reports whether any such relationship target was found.
  return !targets.empty();
}

bool isRemovedUnread(std::string_view name) {
  // 10 is the length of "customXml/". samePartName compares the prefix, so "CustomXML/item1.xml"
  // matches as well.
  return isDroppedUnread(name) || (name.size() >= 10 && samePartName(name.substr(0, 10), "customXml/"));
}

std::vector<std::string> removeUnprovableParts(OfficePackage& package, bool embeddedObjectsRemoved,
                                               const OfficePackage::NameSet& needed) {
  OfficePackage::NameSet controls;
  OfficePackage::NameSet customData;
  OfficePackage::NameSet containers;
  OfficePackage::NameSet compressed;
  OfficePackage::NameSet dataModel;
  OfficePackage::NameSet printerSettings;
  OfficePackage::NameSet binary;
  OfficePackage::NameSet otherEncodings;
  // Parts in leftOut have no bytes to read (their `bytes` is null). Only the name-based branches
  // can catch them; the byte tests skip them.
  std::vector<std::string> names(package.leftOut.begin(), package.leftOut.end());
  names.insert(names.end(), package.order.begin(), package.order.end());
  // The branch order sets precedence, and each part lands in the first set that matches. For
  // example, a compressed part under "xl/model/" counts as data model.
  for (const std::string& name : names) {
    const auto* bytes = package.part(name);
    if (isActiveXPart(name)) {
      controls.insert(name);
    } else if (name.starts_with("xl/model/")) {
      dataModel.insert(name);
    } else if (isRemovedUnread(name)) {
      customData.insert(name);
    } else if (bytes != nullptr && isOpaqueContainer(*bytes)) {
      containers.insert(name);
    } else if (bytes != nullptr && !name.starts_with("xl/media/") && isCompressed(*bytes)) {
      compressed.insert(name);
    } else if (bytes == nullptr || name.starts_with("xl/media/") || needed.contains(name)) {
      continue;
    } else if (!isXmlPartName(name)) {
      (lowerAscii(name).find("printersettings") != std::string::npos ? printerSettings : binary).insert(name);
    } else if (!XmlPartText::decode(asText(*bytes)).isCleanUtf8()) {
      otherEncodings.insert(name);
    }
  }
  for (const std::string& name : needed) {
    const auto* bytes = package.part(name);
    if (bytes == nullptr || !isXmlPartName(name)) continue;
    // A needed XML part is rewritten only when inUtf8 returns text, that is, when it decodes
    // cleanly and is not already UTF-8.
    if (auto utf8 = inUtf8(asText(*bytes))) package.setPart(name, toBytes(*utf8));
  }
  std::vector<std::string> notes;
  // Each kind of part leaves with its own note, given only when some part left.
  const auto removeWithNote = [&](const OfficePackage::NameSet& parts, const char* note) {
    if (parts.empty()) return;
    package.removeParts(parts);
    notes.emplace_back(note);
  };
  if (!controls.empty()) {
    // Removal comes before the sheet edit because the edit needs the ids removeParts reports.
    const auto removed = package.removeParts(controls);
    editWorksheets(package, removed, [](xmlNode* element, const std::set<std::string>& ids) {
      return dropRemovedObjects(element, ids, "control", "controls");
    });
    notes.emplace_back("ActiveX controls removed");
  }
  removeWithNote(customData, "custom data removed");
  if (!containers.empty()) package.removeParts(containers);
  // One note covers both container parts found here and objects removeEmbeddedObjects already
  // took, so the note appears at most once.
  if (!containers.empty() || embeddedObjectsRemoved) notes.emplace_back("embedded files removed");
  removeWithNote(compressed, "compressed parts removed");
  removeWithNote(dataModel, "data model removed");
  if (!printerSettings.empty()) {
    const auto removed = package.removeParts(printerSettings);
    editWorksheets(package, removed, [](xmlNode* element, const std::set<std::string>& ids) {
      // The pageSetup element stays (the lambda always returns true); it loses only its namespaced
      // "id" attribute.
      if (xml::localName(element) == "pageSetup" && namesRemoved(element, ids)) {
        for (xmlAttr* attr = element->properties; attr != nullptr; attr = attr->next) {
          // In libxml2, xmlAttr begins with the same fields as xmlNode, which is what lets
          // localName read the attribute's name.
          if (xml::localName(reinterpret_cast<xmlNode*>(attr)) != "id" || attr->ns == nullptr) continue;
          xmlRemoveProp(attr);
          // xmlRemoveProp frees `attr`, so the loop must stop before reading attr->next.
          break;
        }
      }
      return true;
    });
    notes.emplace_back("printer settings removed");
  }
  removeWithNote(binary, "binary parts removed");
  removeWithNote(otherEncodings, "parts in another encoding removed");
  package.leftOut.clear();
  return notes;
}

std::int64_t blankMedia(OfficePackage& package) {
  std::int64_t replaced = 0;
  // The loop runs over a copy of the part order so that setPart cannot disturb the iteration.
  const std::vector<std::string> names = package.order;
  for (const std::string& name : names) {
    if (!name.starts_with("xl/media/")) continue;
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    // A dot counts only after the last slash. "xl/media/image1.JPEG" gives "jpeg", while a name
    // with no dot in its last segment gives an empty extension and so PNG.
    const std::string extension = dot == std::string::npos || dot < slash ? std::string() : lowerAscii(name.substr(dot + 1));
    std::string_view type = "image/png";
    if (extension == "jpg" || extension == "jpeg") type = "image/jpeg";
    if (extension == "gif") type = "image/gif";
    if (extension == "bmp") type = "image/bmp";
    if (extension == "tif" || extension == "tiff") type = "image/tiff";
    package.setPart(name, whiteImage(type));
    ++replaced;
  }
  return replaced;
}

OfficePackage::Bytes whiteImage(std::string_view mimeType) {
  const QString type = QString::fromUtf8(mimeType.data(), static_cast<qsizetype>(mimeType.size()));
  if (!ImageWriter::canEncode(type)) return {};
  // RGB32 carries no alpha channel, so the pixel is opaque.
  QImage image(1, 1, QImage::Format_RGB32);
  image.fill(Qt::white);
  try {
    const QByteArray encoded = ImageWriter::encode(image, type);
    return OfficePackage::Bytes(encoded.begin(), encoded.end());
  } catch (const ImageEncodingError&) {
    return {};
  }
}

}  // namespace velquin::Spreadsheet

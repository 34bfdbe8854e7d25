// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/SpreadsheetCleanup.h"

#include <QImage>

#include <algorithm>
#include <exception>

#include "library/office/XmlDocument.h"
#include "library/office/XmlNode.h"
#include "library/images/ImageWriter.h"

namespace velquin::Spreadsheet {

const std::string_view coreTemplate =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<cp:coreProperties"
    " xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
    " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
    " xmlns:dcterms=\"http://purl.org/dc/terms/\""
    " xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/>";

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
  for (const std::string& name : package.order) {
    if (!endsWith(name, ".rels")) continue;
    const std::string source = OfficePackage::sourcePart(name);
    for (const auto& relationship : package.relationships(source)) {
      if (relationship.external) continue;
      const bool wanted = std::any_of(suffixes.begin(), suffixes.end(),
                                      [&](std::string_view suffix) { return endsWith(relationship.type, suffix); });
      if (wanted) targets.insert(OfficePackage::resolveTarget(relationship.target, source));
    }
  }
  return targets;
}

// Rewrites every worksheet that lost relationships, through `edit(root, removedIds)`.
template <typename Edit>
void editWorksheets(OfficePackage& package, const std::map<std::string, std::set<std::string>>& removed, Edit edit) {
  for (const auto& [source, ids] : removed) {
    if (!source.starts_with("xl/worksheets/")) continue;
    const auto* bytes = package.part(source);
    if (bytes == nullptr) continue;
    auto document = XmlDocument::parse(asText(*bytes), XmlParseMode::keepWhitespace);
    if (!document) continue;
    edit(document->root(), ids);
    package.setPart(source, toBytes(document->serialize()));
  }
}

bool namesRemoved(const xmlNode* element, const std::set<std::string>& ids) {
  const auto id = xml::relationshipAttribute(element);
  return id && ids.contains(*id);
}

bool hasElementChild(const xmlNode* node) { return !xml::childElements(node).empty(); }

// The "oleObject" elements anywhere below `node`.
void collectOleObjects(xmlNode* node, std::vector<xmlNode*>& found) {
  for (xmlNode* child : xml::childElements(node)) {
    if (xml::localName(child) == "oleObject") {
      found.push_back(child);
    } else {
      collectOleObjects(child, found);
    }
  }
}

}  // namespace

void removeComments(OfficePackage& package) {
  const auto targets = relatedTargets(package, {"/comments", "/threadedComment", "/vmlDrawing", "/person"});
  const auto removed = package.removeParts(targets);
  editWorksheets(package, removed, [](xmlNode* root, const std::set<std::string>& ids) {
    for (xmlNode* element : xml::childElements(root)) {
      const auto name = xml::localName(element);
      if ((name == "legacyDrawing" || name == "legacyDrawingHF") && namesRemoved(element, ids)) xml::detach(element);
    }
  });
}

void scrubDocProps(OfficePackage& package) {
  OfficePackage::NameSet names = relatedTargets(package, {"/metadata/thumbnail"});
  for (const std::string& name : package.order) {
    if (name == "docProps/custom.xml" || endsWith(name, "/calcChain.xml")) names.insert(name);
  }
  package.removeParts(names);
  if (package.part("docProps/core.xml") != nullptr) package.setPart("docProps/core.xml", toBytes(coreTemplate));
  if (package.part("docProps/app.xml") != nullptr) package.setPart("docProps/app.xml", toBytes(appTemplate));
}

void removeEmbeddedObjects(OfficePackage& package) {
  const auto targets = relatedTargets(package, {"/oleObject", "/package"});
  const auto removed = package.removeParts(targets);
  editWorksheets(package, removed, [](xmlNode* root, const std::set<std::string>& ids) {
    std::vector<xmlNode*> objects;
    collectOleObjects(root, objects);
    // Each removed object goes with its fallback form: the nearest enclosing
    // AlternateContent. Nodes inside another doomed node go with it.
    std::set<xmlNode*> doomed;
    for (xmlNode* object : objects) {
      if (!namesRemoved(object, ids)) continue;
      xmlNode* outermost = object;
      for (xmlNode* up = object->parent; up != nullptr && up != root; up = up->parent) {
        if (xml::localName(up) == "AlternateContent") {
          outermost = up;
          break;
        }
      }
      doomed.insert(outermost);
    }
    std::vector<xmlNode*> detachable;
    for (xmlNode* node : doomed) {
      bool inside = false;
      for (xmlNode* up = node->parent; up != nullptr && !inside; up = up->parent) inside = doomed.contains(up);
      if (!inside) detachable.push_back(node);
    }
    for (xmlNode* node : detachable) xml::detach(node);
    for (xmlNode* list : xml::childElements(root, "oleObjects")) {
      if (!hasElementChild(list)) xml::detach(list);
    }
  });
}

std::int64_t blankMedia(OfficePackage& package) {
  std::int64_t replaced = 0;
  const std::vector<std::string> names = package.order;
  for (const std::string& name : names) {
    if (!name.starts_with("xl/media/")) continue;
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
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

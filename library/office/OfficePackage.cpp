// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/OfficePackage.h"

#include <algorithm>

#include "library/documents/AnalysisError.h"
#include "library/office/XmlBudget.h"
#include "library/office/XmlDocument.h"
#include "library/office/XmlNode.h"
#include "library/office/ZipArchive.h"
#include "library/office/ZipWriter.h"

namespace velquin {

namespace {

// Only ASCII letters fold; every other byte, including each byte of a UTF-8 sequence, compares as
// it is.
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string withoutLeadingSlashes(std::string_view name) {
  const std::size_t first = name.find_first_not_of('/');
  return first == std::string_view::npos ? std::string() : std::string(name.substr(first));
}

// Both a missing part and one that does not parse give nullopt, so callers treat them alike.
std::optional<XmlDocument> parsePart(const OfficePackage& package, std::string_view name, XmlParseMode mode) {
  const OfficePackage::Bytes* bytes = package.part(name);
  if (bytes == nullptr) return std::nullopt;
  return XmlDocument::parse(asText(*bytes), mode);
}

}  // namespace

// Case-insensitive in ASCII, comparing folded bytes as unsigned, so bytes above 0x7F sort after
// ASCII.
bool PartNameLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(asciiLower(x)) < static_cast<unsigned char>(asciiLower(y));
  });
}

// True when a segment starting the name or following a '/' is "activex/" in any case:
// "word/activeX/activeX1.xml" matches, "word/myactivex/x.bin" does not.
bool isActiveXPart(std::string_view name) {
  for (std::size_t at = 0; at + 8 <= name.size(); ++at) {
    if ((at == 0 || name[at - 1] == '/') && samePartName(name.substr(at, 8), "activex/")) return true;
  }
  return false;
}

// The name must have something after "customxml/" (any case) and must not be an XML part by
// isXmlPartName.
bool isCustomXmlBinary(std::string_view name) {
  return name.size() > 10 && samePartName(name.substr(0, 10), "customxml/") && !isXmlPartName(name);
}

bool samePartName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

OfficePackage OfficePackage::load(const std::filesystem::path& path, const PartFilter& inflate,
                                  const StopCheck& stop) {
  const ZipArchive archive = ZipArchive::open(path);
  std::int64_t total = 0;
  for (const ZipArchive::Entry& entry : archive.entries()) {
    // This first pass inflates nothing: it sums the declared sizes of entries other than folders
    // and those dropped unread, so an oversized package or XML part is refused before any data is
    // read.
    if (endsWith(entry.name, "/") || isDroppedUnread(entry.name)) continue;
    total += entry.uncompressedSize;
    if (total > kMaxPackageBytes || (isXmlPartName(entry.name) && entry.uncompressedSize > kMaxXmlPartBytes)) {
      throw AnalysisError::tooLarge();
    }
  }
  OfficePackage package;
  for (const ZipArchive::Entry& entry : archive.entries()) {
    if (endsWith(entry.name, "/")) continue;
    // Entries the filter refuses are never inflated; only their names are kept in leftOut.
    if (inflate && !inflate(entry.name)) {
      package.leftOut.insert(entry.name);
      continue;
    }
    // Checked before each inflation, so a stop request ends the load between entries.
    throwIfStopped(stop);
    Bytes data = archive.entryData(entry);
    package.order.push_back(entry.name);
    package.parts.insert_or_assign(entry.name, std::move(data));
  }
  return package;
}

// With data, a new name is appended to order and an existing part is replaced in place, keeping
// its position. Without data the part is removed, and so is every entry of order equal to name
// ignoring ASCII case.
void OfficePackage::setPart(const std::string& name, std::optional<Bytes> data) {
  if (data) {
    auto found = parts.find(name);
    if (found == parts.end()) {
      order.push_back(name);
      parts.emplace(name, std::move(*data));
    } else {
      found->second = std::move(*data);
    }
    return;
  }
  parts.erase(name);
  std::erase_if(order, [&](const std::string& listed) { return samePartName(listed, name); });
}

const OfficePackage::Bytes* OfficePackage::part(std::string_view name) const {
  auto found = parts.find(name);
  return found == parts.end() ? nullptr : &found->second;
}

// Parts are written in the sequence of order; names in order with no part are left out.
OfficePackage::Bytes OfficePackage::serialize(const StopCheck& stop) const {
  ZipWriter writer;
  writer.entries.reserve(order.size());
  for (const std::string& name : order) {
    if (const Bytes* bytes = part(name)) writer.entries.push_back({name, *bytes});
  }
  return writer.archiveData(stop);
}

// Example: "word/document.xml" gives "word/_rels/document.xml.rels", "a.xml" gives
// "_rels/a.xml.rels", and the empty name gives "_rels/.rels".
std::string OfficePackage::relsPath(std::string_view part) {
  if (part.empty()) return "_rels/.rels";
  const std::size_t slash = part.rfind('/');
  if (slash == std::string_view::npos) return "_rels/" + std::string(part) + ".rels";
  return std::string(part.substr(0, slash)) + "/_rels/" + std::string(part.substr(slash + 1)) + ".rels";
}

// Inverse of relsPath: drops every "_rels/" and then the last five characters, so
// "word/_rels/document.xml.rels" gives "word/document.xml" and "_rels/.rels" gives the empty name.
std::string OfficePackage::sourcePart(std::string_view relsName) {
  std::string source;
  source.reserve(relsName.size());
  for (std::size_t i = 0; i < relsName.size();) {
    if (relsName.substr(i, 6) == "_rels/") {
      i += 6;
    } else {
      source.push_back(relsName[i++]);
    }
  }
  source.resize(source.size() >= 5 ? source.size() - 5 : 0);
  return source;
}

// A missing or malformed relationships part gives an empty list; an attribute absent from an
// element is left empty.
std::vector<OfficePackage::Relationship> OfficePackage::relationships(std::string_view part) const {
  std::vector<Relationship> found;
  auto document = parsePart(*this, relsPath(part), XmlParseMode::dropBlankText);
  if (!document) return found;
  for (xmlNode* element : xml::childElements(document->root(), "Relationship")) {
    Relationship relationship;
    relationship.id = xml::attribute(element, "Id").value_or("");
    relationship.type = xml::attribute(element, "Type").value_or("");
    relationship.target = xml::attribute(element, "Target").value_or("");
    relationship.external = xml::attribute(element, "TargetMode") == "External";
    found.push_back(std::move(relationship));
  }
  return found;
}

// A target starting with '/' is taken from the package root; any other is joined to source's
// folder, "." and empty segments dropped and ".." removing one. Example: "../media/a.png" from
// "word/document.xml" gives "media/a.png"; ".." above the root is ignored.
std::string OfficePackage::resolveTarget(std::string_view target, std::string_view source) {
  if (!target.empty() && target.front() == '/') return std::string(target.substr(1));
  std::vector<std::string_view> segments;
  auto push = [&segments](std::string_view path) {
    while (!path.empty()) {
      const std::size_t slash = path.find('/');
      const std::string_view segment = path.substr(0, slash);
      if (segment == "..") {
        if (!segments.empty()) segments.pop_back();
      } else if (!segment.empty() && segment != ".") {
        segments.push_back(segment);
      }
      if (slash == std::string_view::npos) break;
      path.remove_prefix(slash + 1);
    }
  };
  const std::size_t slash = source.rfind('/');
  if (slash != std::string_view::npos) push(source.substr(0, slash));
  push(target);
  std::string resolved;
  for (std::string_view segment : segments) {
    if (!resolved.empty()) resolved.push_back('/');
    resolved.append(segment);
  }
  return resolved;
}

// Appends the text of every t element below element in document order, skipping rPh and phoneticPr
// elements with all they contain.
void OfficePackage::richText(const xmlNode* element, std::string& text) {
  for (const xmlNode* child : xml::childElements(element)) {
    const std::string_view name = xml::localName(child);
    if (name == "t") {
      text.append(xml::stringValue(child));
    } else if (name != "rPh" && name != "phoneticPr") {
      richText(child, text);
    }
  }
}

// Returns, for each source part, the ids of the relationships removed from it.
std::map<std::string, std::set<std::string>> OfficePackage::removeParts(const NameSet& names) {
  std::map<std::string, std::set<std::string>> removed;
  if (names.empty()) return removed;
  for (const std::string& name : names) {
    setPart(name, std::nullopt);
    // Each removed part also loses its own relationships part.
    setPart(relsPath(name), std::nullopt);
  }
  const std::vector<std::string> listed = order;
  for (const std::string& name : listed) {
    if (!endsWith(name, ".rels")) continue;
    auto document = parsePart(*this, name, XmlParseMode::keepWhitespace);
    if (!document) continue;
    const std::string source = sourcePart(name);
    bool detached = false;
    for (xmlNode* element : xml::childElements(document->root(), "Relationship")) {
      // External targets name nothing inside the package, so they are never removed.
      if (xml::attribute(element, "TargetMode") == "External") continue;
      const auto target = xml::attribute(element, "Target");
      // Targets are resolved against the source part before the lookup, so relative and absolute
      // forms of the same part both match.
      if (!target || !names.contains(resolveTarget(*target, source))) continue;
      removed[source].insert(xml::attribute(element, "Id").value_or(""));
      xml::detach(element);
      detached = true;
    }
    // Only a relationships part that lost an element is rewritten.
    if (detached) setPart(name, toBytes(document->serialize()));
  }
  if (auto types = parsePart(*this, "[Content_Types].xml", XmlParseMode::keepWhitespace)) {
    for (xmlNode* element : xml::childElements(types->root(), "Override")) {
      const auto partName = xml::attribute(element, "PartName");
      if (partName && names.contains(withoutLeadingSlashes(*partName))) xml::detach(element);
    }
    // The content types part is rewritten whenever it parses, even when no override was removed.
    setPart("[Content_Types].xml", toBytes(types->serialize()));
  }
  return removed;
}

// Three checks, each adding a message: every XML part in order parses, every internal relationship
// target exists, and every content type override names an existing part; stop is checked only
// during the first.
std::vector<std::string> OfficePackage::validate(const StopCheck& stop) const {
  std::vector<std::string> problems;
  for (const std::string& name : order) {
    if (!isXmlPartName(name)) continue;
    throwIfStopped(stop);
    const Bytes* bytes = part(name);
    if (bytes == nullptr || !XmlDocument::isWellFormed(asText(*bytes))) problems.push_back(name + " is not well-formed XML");
  }
  for (const std::string& name : order) {
    if (!endsWith(name, ".rels")) continue;
    const std::string source = sourcePart(name);
    // relationships() finds the same rels part again through relsPath(source).
    for (const Relationship& relationship : relationships(source)) {
      if (relationship.external) continue;
      const std::string resolved = resolveTarget(relationship.target, source);
      if (part(resolved) == nullptr) problems.push_back(name + " points to missing " + resolved);
    }
  }
  if (auto types = parsePart(*this, "[Content_Types].xml", XmlParseMode::dropBlankText)) {
    for (xmlNode* element : xml::childElements(types->root(), "Override")) {
      const auto partName = xml::attribute(element, "PartName");
      if (partName && part(withoutLeadingSlashes(*partName)) == nullptr) {
        problems.push_back("content type override for missing " + *partName);
      }
    }
  }
  return problems;
}

}  // namespace velquin

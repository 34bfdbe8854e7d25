// SPDX-License-Identifier: GPL-3.0-or-later
// One Office Open XML package (ECMA-376 Part 2) held in memory: part names in archive
// order and every part's uncompressed bytes.
//
// Part names are ZIP entry names as stored ("xl/workbook.xml", "_rels/.rels"); the
// package itself, as source of the root relationships, is the empty name. Folder
// entries are not parts. Names are looked up ASCII-case-insensitively, as the Open
// Packaging Conventions compare them, while `order` keeps every name as spelled; a
// name listed twice (in any case) stands twice in `order` and `parts` holds the bytes
// of its later entry.
//
// Invariant: every key of `parts` stands in `order`, and every name of `order` has
// bytes under its case-insensitive spelling in `parts`.
//
// load() reads every entry through one ZipArchive (or those `inflate` accepts; the
// others are only named in `leftOut`), under the budget of XmlBudget.h: an XML part
// past kMaxXmlPartBytes, or entries past kMaxPackageBytes together (inflated or not,
// except those isDroppedUnread names), are refused as AnalysisError::tooLarge before
// anything is inflated. It throws that, std::filesystem::filesystem_error or
// ZipError.
// serialize() throws the writer's ZipError beyond the ZIP format's limits, so no
// broken archive is ever returned. With a stop (StopCheck.h), load() asks it before
// inflating each entry, validate() before each part and serialize() as ZipWriter
// does; a true answer ends them with WorkStopped. relationships(), removeParts() and
// validate() never throw on bad content: an unreadable part reads as empty, is left
// alone, or is reported, respectively.
#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "library/detection/StopCheck.h"

namespace velquin {

// Orders names by their ASCII-lower-cased bytes; other bytes compare as they are.
struct PartNameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

// True when the names are equal ignoring ASCII case.
bool samePartName(std::string_view a, std::string_view b);

// Parts of an ActiveX control: every part in an "activeX/" folder (ASCII case ignored).
bool isActiveXPart(std::string_view name);

// Binary items of custom XML data: parts under "customXml/" not named like XML.
bool isCustomXmlBinary(std::string_view name);

// Parts no reader needs and no copy keeps: ActiveX controls and custom binary items.
inline bool isDroppedUnread(std::string_view name) { return isActiveXPart(name) || isCustomXmlBinary(name); }

class OfficePackage {
 public:
  using Bytes = std::vector<std::uint8_t>;
  using NameSet = std::set<std::string, PartNameLess>;

  struct Relationship {
    std::string id;
    std::string type;
    std::string target;
    bool external = false;

    friend bool operator==(const Relationship&, const Relationship&) = default;
  };

  using PartFilter = std::function<bool(std::string_view name)>;

  std::vector<std::string> order;
  std::map<std::string, Bytes, PartNameLess> parts;
  // Entries load() did not inflate; they are no parts of this package.
  NameSet leftOut;

  static OfficePackage load(const std::filesystem::path& path, const PartFilter& inflate = {},
                            const StopCheck& stop = {});

  // With bytes: stores them; a new name joins the end of `order`, an existing one
  // keeps its place. With nothing: the part and every occurrence of its name leave.
  void setPart(const std::string& name, std::optional<Bytes> data);

  // The bytes stored under `name`, or null.
  const Bytes* part(std::string_view name) const;

  // The archive of every name of `order` that has bytes, in that order.
  Bytes serialize(const StopCheck& stop = {}) const;

  // "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"; "" -> "_rels/.rels".
  static std::string relsPath(std::string_view part);

  // The source part of a relationships part: every "_rels/" removed, then the last
  // five characters dropped ("_rels/.rels" -> "").
  static std::string sourcePart(std::string_view relsName);

  // The "Relationship" children of `part`'s relationships part, in document order;
  // empty when that part is missing or not well-formed.
  std::vector<Relationship> relationships(std::string_view part) const;

  // `target` resolved against the folder of `source`, or package-absolute when it
  // starts with "/"; "." and ".." segments are resolved; no percent-decoding.
  static std::string resolveTarget(std::string_view target, std::string_view source);

  // Appends the plain text of a shared-string item or inline string: the string values
  // of its "t" descendants, phonetic runs ("rPh", "phoneticPr") skipped.
  static void richText(const xmlNode* element, std::string& text);

  // Removes the parts with their relationships parts, every relationship to them
  // (external ones excepted) and their content-type overrides. The result maps each
  // source part ("" for the package) to the ids of the relationships removed from it.
  std::map<std::string, std::set<std::string>> removeParts(const NameSet& names);

  // Problems in pass order: XML parts not well-formed, relationships to missing
  // parts, content-type overrides for missing parts. Empty means consistent.
  std::vector<std::string> validate(const StopCheck& stop = {}) const;
};

// The bytes as text, without copying.
inline std::string_view asText(const OfficePackage::Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline OfficePackage::Bytes toBytes(std::string_view text) {
  return OfficePackage::Bytes(text.begin(), text.end());
}

}  // namespace velquin

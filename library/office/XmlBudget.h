// SPDX-License-Identifier: GPL-3.0-or-later
// The memory budget every XML part of an office file is read under.
//
// A part is read only when its inflated size is at most kMaxXmlPartBytes, and the
// parts one package load inflates may not exceed kMaxPackageBytes together; both are
// checked against the sizes the archive declares, before anything is inflated.
//
// Two ways to read a part, chosen by what the caller needs:
// - XmlDocument builds the whole tree. Each node costs about 135 bytes with the
//   allocator's share, so a tree may create at most kMaxXmlTreeNodes nodes (elements,
//   texts and attributes): about 270 MB at worst, which keeps the read of a refused
//   part, its bytes included, well under 512 MB. Trees are for the small parts
//   (workbook, relationships, styles, content types, drawings), for the bodies of
//   word-processing documents (a 100-page docx of formatted text and tables holds
//   about 250,000 nodes) and for parts a clean-up edits anywhere.
// - XmlStream (libxml2's xmlTextReader) holds one node, or one picked element, at a
//   time. Worksheets and shared strings grow with the data and are read this way; a
//   stream may visit at most kMaxXmlStreamNodes nodes, which bounds its time, while
//   its memory stays that of the part's bytes and one element.
//
// A 200,000 x 5 worksheet is about 40 MB of XML and 6 M nodes: well inside the
// stream's budget, far past what a tree could hold cheaply. A part past its budget
// is refused as AnalysisError::tooLarge.
#pragma once

#include <cstdint>
#include <string_view>

namespace velquin {

inline constexpr std::int64_t kMaxXmlPartBytes = std::int64_t{64} << 20;
inline constexpr std::int64_t kMaxPackageBytes = std::int64_t{256} << 20;
inline constexpr std::int64_t kMaxXmlTreeNodes = 2'000'000;
inline constexpr std::int64_t kMaxXmlStreamNodes = 16'000'000;
// Nodes of one element a stream picks (a row of 16,384 cells takes about 200,000).
inline constexpr std::int64_t kMaxXmlElementNodes = 1'000'000;

// True for the names XML parts carry in office packages (".xml", ".rels", ".vml",
// ASCII case ignored).
bool isXmlPartName(std::string_view name);

// Whether an XML part of `declaredSize` inflated bytes may be read; ask before
// inflating it.
inline bool fitsXmlPartBudget(std::int64_t declaredSize) { return declaredSize <= kMaxXmlPartBytes; }

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the main story of an OpenDocument text package (odt) into RichText.
//
// Reads office:body/office:text of content.xml: paragraphs and headings, spans, links
// (with the link attribute), lists without labels, sections, tables (cells joined by
// "\t", each row ending in "\n"; table:number-columns-repeated capped at 1,024) and
// text-box frames. Tracked changes, notes, annotations and soft page breaks are
// skipped, and so is text whose automatic style hides it. Character attributes come
// from the automatic styles of content.xml. White space follows ODF 1.2 (§6.1.2):
// each run of SPACE, TAB, CR and LF is one space, leading white space of a paragraph is
// dropped, and text:s, text:tab and text:line-break give their characters (" " times
// text:c, "\t", U+2028). Repeated rows are capped like columns, and the whole text at
// maxOdtTextLength. A draw:image or embedded object is one U+FFFC with the
// attachment attribute. content.xml is read as a tree under the budget of XmlBudget.h
// (automatic styles are looked up while the body is read); a content.xml past
// kMaxXmlPartBytes is refused before it is inflated. A content.xml past a size limit,
// or one that libxml2 stops at its own limits (a text node over 10 MB), throws
// AnalysisError::tooLarge and is never read in part. Throws OdtError, or the
// archive's ZipError, for what else it cannot read; the result is a
// pure function of the archive's bytes.
#pragma once

#include "library/office/RichText.h"
#include "library/office/ZipArchive.h"

#include <stdexcept>

namespace velquin {

class OdtError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int maxOdtRepeatedColumns = 1024;

// Repeated rows, columns and spaces multiply content; a text longer than this many
// code units is refused.
inline constexpr qsizetype maxOdtTextLength = qsizetype{1} << 26;

RichText readOdt(const ZipArchive& archive);

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the main story of a docx (WordprocessingML) package into RichText.
//
// The main part is the target of the package's officeDocument relationship. Body
// paragraphs, tables (cells joined by "\t", each row ending in "\n"), content
// controls, simple fields, hyperlinks (with the link attribute, targets from the main
// part's relationships), inserted revisions, field results and text-box content are
// read; deleted and moved-away revisions, field instructions, hidden runs, list labels
// and every other part (headers, footers, notes, comments) are not. Of
// mc:AlternateContent only the first mc:Choice (else the mc:Fallback) is read. A
// drawing, picture or embedded object without text-box content becomes one U+FFFC
// with the attachment attribute. XML is parsed without network, DTDs or entity
// substitution, as trees under the budget of XmlBudget.h (a part past
// kMaxXmlPartBytes is refused before it is inflated): the body is read as a tree
// because fields run across runs and paragraphs and text boxes nest in alternate
// content. A part past a size limit, or one that libxml2 stops at its own limits
// (a text node over 10 MB), throws AnalysisError::tooLarge and is never read in
// part. Throws DocxError, or the archive's ZipError, for what else it cannot read;
// the result is a pure function of the archive's bytes.
#pragma once

#include "library/office/RichText.h"
#include "library/office/ZipArchive.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velquin {

class DocxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

RichText readDocx(const ZipArchive& archive);

// The bytes of the entry whose name equals `name` ignoring ASCII case, as the Open
// Packaging Conventions compare part names; nothing when there is none.
std::optional<std::string> packagePart(const ZipArchive& archive, std::string_view name);

}  // namespace velquin

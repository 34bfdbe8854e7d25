// SPDX-License-Identifier: GPL-3.0-or-later
// Where a page's text came from.
//
// Raw values are exact and case-sensitive: textSourceFromRawValue accepts only the
// five strings rawValue gives, and nothing else.
#pragma once

#include <optional>
#include <string_view>

namespace velquin {

enum class TextSource {
  plainText,  // a text file, read whole
  pdfText,    // the text layer of a PDF page
  ocr,        // text recognised in an image frame or a rendered PDF page
  document,   // the text of a word-processing file
  cells,      // the cell text of one worksheet
};

std::string_view rawValue(TextSource source);

std::optional<TextSource> textSourceFromRawValue(std::string_view raw);

}  // namespace velquin

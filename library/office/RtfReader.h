// SPDX-License-Identifier: GPL-3.0-or-later
// RTF reading into RichText, and the picture count of an RTF file.
//
// readRtf keeps the main story only: body text, tables (cells joined by "\t", each
// row ending in "\n"), shape text and field results. It drops field instructions,
// hidden (\v) and deleted (\deleted) text, headers, footers, footnotes, annotations,
// list labels and every other skipped destination. "\'hh" bytes and raw 8-bit text are
// decoded together through the code page in force (\ansicpgN, or the charset of the
// current \fN font); "\uN" is a signed UTF-16 unit followed by \ucN skipped fallback
// characters. Group nesting is capped at maxRtfGroupDepth. A picture outside
// \nonshppict becomes one U+FFFC with the attachment attribute, and so does an
// embedded object. Throws RtfError on input it cannot read; the result is a pure
// function of the bytes.
#pragma once

#include "library/office/RichText.h"
#include "library/office/RtfTokenizer.h"

#include <string_view>

namespace velquin {

inline constexpr int maxRtfGroupDepth = 1024;

RichText readRtf(std::string_view bytes);

// The number of \pict pictures, not counting the fallback copy that word processors
// keep inside \nonshppict. Throws RtfError like readRtf.
int countRtfPictures(std::string_view bytes);

}  // namespace velquin

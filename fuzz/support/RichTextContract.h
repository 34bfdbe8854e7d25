// SPDX-License-Identifier: GPL-3.0-or-later
// What every word-processing reader promises about the RichText it returns.
//
// checkRichText(): the runs cover the text exactly, in order, without gaps or empty
// runs, adjacent runs differ in their attributes, and every character of an
// attachment run is U+FFFC.
//
// checkDocxRoundTrip(): docxData() of the text reads back through the docx reader
// to the same text, less what the writer never writes (U+FFFC, lone surrogates,
// characters XML 1.0 forbids), with the final paragraph closed by "\n".
#pragma once

#include "library/office/RichText.h"

namespace velquin::fuzz {

void checkRichText(const RichText& text);

void checkDocxRoundTrip(const RichText& text);

}  // namespace velquin::fuzz

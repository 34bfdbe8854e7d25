// SPDX-License-Identifier: GPL-3.0-or-later
// What the links of a word-processing document carry beyond the text they show:
// link targets ("mailto:anna.berg%40example.com", "https://crm.example/u/Anna%20Berg",
// "#_Anna_Berg") and tooltips. A reader of the original sees them on hovering or
// following a link, so the review shows them too; the copy keeps no link
// (WordRedaction.h), so nothing of them reaches it.
//
// linkTexts() gives each distinct target (percent-decoded as linkText() of
// VisibleText.h reads it) and tooltip of the text's runs, in order of first use.
// reviewText() is the text followed by each of them after a "\n": the page the
// review shows and the findings' offsets refer to. The text itself comes first, so
// an offset below text.length() is one of the text.
#pragma once

#include <QString>

#include <vector>

#include "library/office/RichText.h"

namespace velquin {

std::vector<QString> linkTexts(const RichText& text);

QString reviewText(const RichText& text);

}  // namespace velquin

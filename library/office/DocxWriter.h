// SPDX-License-Identifier: GPL-3.0-or-later
// docxData: a fresh, minimal docx package made only from a RichText.
//
// The package holds exactly three entries, in this order: "[Content_Types].xml",
// "_rels/.rels" and "word/document.xml"; no properties, settings, revision ids,
// authors or dates. The text is split into paragraphs at "\n" (a final "\n" closes the
// last paragraph and opens none; an empty paragraph is <w:p/>); each run keeps bold, italic, underline, font size and
// font family; tabs become <w:tab/>, U+2028 becomes <w:br/>, and text is written in
// <w:t xml:space="preserve">. Links, tooltips and U+FFFC are never written. Characters
// that XML 1.0 forbids (C0 controls other than TAB, LF and CR; U+FFFE, U+FFFF; lone
// surrogates) are left out. The same RichText always gives the same bytes. Throws the
// ZipWriter's ZipError unchanged. The stop (StopCheck.h) is asked every kStopInterval
// runs and paragraphs written and as ZipWriter asks it; a true answer throws
// WorkStopped.
#pragma once

#include "library/office/RichText.h"
#include "library/detection/StopCheck.h"

#include <QByteArray>

namespace velquin {

QByteArray docxData(const RichText& text, const StopCheck& stop = {});

}  // namespace velquin

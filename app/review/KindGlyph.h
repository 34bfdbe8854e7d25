// SPDX-License-Identifier: GPL-3.0-or-later
// The symbol of each kind of document: a photo for images, a page with a picture
// for PDFs, a page of even lines for text, a page of paragraphs for word
// processing, a grid for spreadsheets.
#pragma once

#include "app/theme/Glyphs.h"
#include "library/documents/SupportedFileKind.h"

namespace velquin {

inline Glyph kindGlyph(SupportedFileKind kind) {
  switch (kind) {
    case SupportedFileKind::image: return Glyph::photo;
    case SupportedFileKind::pdf: return Glyph::docRichText;
    case SupportedFileKind::text: return Glyph::docPlainText;
    case SupportedFileKind::word: return Glyph::docText;
    case SupportedFileKind::spreadsheet: return Glyph::tableCells;
  }
  return Glyph::docPlainText;
}

}  // namespace velquin

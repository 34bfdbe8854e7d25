// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the main story of a Word 97-2003 binary document (.doc) into RichText.
//
// The file is a compound file; its "WordDocument" stream starts with the FIB, which
// must carry wIdent 0xA5EC, nFib 0x00C1 or later (older formats are not read) and no
// encryption or obfuscation flag. The piece table of the Clx, in the table stream that
// fWhichTblStm names, gives the text of CPs [0, ccpText): compressed pieces are
// cp1252 bytes at (fc & ~0x40000000) / 2, the others UTF-16LE at fc. Character runs
// of the CHPX pages that mark text deleted (sprmCFRMarkDel) or hidden (sprmCFVanish)
// are dropped, and field instructions (between 0x13 and 0x14) too. Paragraph, cell,
// row, line-break, picture and hyphen marks become the RichText characters ("\n",
// "\t", U+2028, U+FFFC, U+2011, U+00AD); each table row ends in "\n". Throws
// DocError for anything it cannot read; the result is a pure function of the bytes.
#pragma once

#include "library/office/RichText.h"

#include <stdexcept>
#include <string_view>

namespace velquin {

class DocError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

RichText readDoc(std::string_view bytes);

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// readDoc over arbitrary bytes taken as a Word 97-2003 compound file, and the docx
// copy of what it read.
//
// Contract: only DocError escapes; the RichText is well formed and the same bytes
// read twice give the same text; docxData() of it reads back to the same text less
// what the writer never writes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/RichTextContract.h"
#include "library/office/DocReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<velquin::RichText> text;
  try {
    text = velquin::readDoc(bytes);
  } catch (const velquin::DocError&) {
    return 0;
  }
  VELQUIN_FUZZ_CHECK(velquin::readDoc(bytes).text() == text->text(), "the same bytes read to another text");
  velquin::fuzz::checkRichText(*text);
  velquin::fuzz::checkDocxRoundTrip(*text);
  return 0;
}

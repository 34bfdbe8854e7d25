// SPDX-License-Identifier: GPL-3.0-or-later
// readRtf and countRtfPictures over arbitrary bytes, and the docx copy of what was
// read.
//
// Contract: only RtfError escapes, and both functions refuse the same inputs; the
// RichText is well formed and the same bytes read twice give the same text; the
// picture count is not negative; docxData() of the text reads back to the same
// text less what the writer never writes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/RichTextContract.h"
#include "library/office/RtfReader.h"
#include "library/office/RtfTokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<velquin::RichText> text;
  std::optional<int> pictures;
  try {
    text = velquin::readRtf(bytes);
  } catch (const velquin::RtfError&) {
  }
  try {
    pictures = velquin::countRtfPictures(bytes);
  } catch (const velquin::RtfError&) {
  }
  VELQUIN_FUZZ_CHECK(text.has_value() == pictures.has_value(), "reader and picture count disagree on the input");
  if (!text) return 0;
  VELQUIN_FUZZ_CHECK(*pictures >= 0, "negative picture count");
  VELQUIN_FUZZ_CHECK(velquin::readRtf(bytes).text() == text->text(), "the same bytes read to another text");
  velquin::fuzz::checkRichText(*text);
  velquin::fuzz::checkDocxRoundTrip(*text);
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// readOdt over arbitrary bytes taken as a OpenDocument text package (a ZIP archive), and the docx copy of what it read.
//
// Contract: only OdtError and the archive's ZipError escape; the RichText is well
// formed and the same bytes read twice give the same RichText; docxData() of it
// reads back to the same text less what the writer never writes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/RichTextContract.h"
#include "library/office/OdtReader.h"
#include "library/office/ZipArchive.h"
#include "library/office/ZipError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<velquin::RichText> text;
  try {
    const velquin::ZipArchive archive(std::vector<std::uint8_t>(data, data + size));
    text = velquin::readOdt(archive);
    const velquin::RichText again = velquin::readOdt(archive);
    VELQUIN_FUZZ_CHECK(again.text() == text->text(), "the same bytes read to another text");
  } catch (const velquin::OdtError&) {
    return 0;
  } catch (const velquin::ZipError&) {
    return 0;
  }
  velquin::fuzz::checkRichText(*text);
  velquin::fuzz::checkDocxRoundTrip(*text);
  return 0;
}

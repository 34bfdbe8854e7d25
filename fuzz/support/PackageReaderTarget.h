// SPDX-License-Identifier: GPL-3.0-or-later
// The shared body of the fuzz targets for readers of ZIP-packaged documents (docx,
// odt): the bytes are taken as a package and read twice with `read`.
//
// Contract: only the reader's `ReaderError`, the archive's ZipError and
// AnalysisError::tooLarge (a part a size limit stops) escape; the same
// bytes read twice give the same text; the RichText is well formed; docxData() of it
// reads back to the same text less what the writer never writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/RichTextContract.h"
#include "library/documents/AnalysisError.h"
#include "library/office/RichText.h"
#include "library/office/ZipArchive.h"
#include "library/office/ZipError.h"

namespace velquin::fuzz {

template <typename ReaderError, typename Read>
int fuzzPackageReader(const std::uint8_t* data, std::size_t size, Read read) {
  std::optional<RichText> text;
  try {
    const ZipArchive archive(std::vector<std::uint8_t>(data, data + size));
    text = read(archive);
    const RichText again = read(archive);
    VELQUIN_FUZZ_CHECK(again.text() == text->text(), "the same bytes read to another text");
  } catch (const ReaderError&) {
    return 0;
  } catch (const ZipError&) {
    return 0;
  } catch (const AnalysisError& error) {
    VELQUIN_FUZZ_CHECK(error.errorCase() == AnalysisError::Case::tooLarge, "a reader failed with another AnalysisError");
    return 0;
  }
  checkRichText(*text);
  checkDocxRoundTrip(*text);
  return 0;
}

}  // namespace velquin::fuzz

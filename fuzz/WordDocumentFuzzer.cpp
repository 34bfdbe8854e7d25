// SPDX-License-Identifier: GPL-3.0-or-later
// loadWordDocument and wordImageCount over arbitrary file contents: the reader
// chosen by signature, and the picture count under each word-processing type.
//
// Contract: loading throws only AnalysisError; what loads is well-formed RichText,
// and for an RTF or compound-file signature it is exactly what readRtf or readDoc
// read from the same bytes; the picture count never throws and is never negative.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/RichTextContract.h"
#include "fuzz/support/ScratchFile.h"
#include "library/documents/AnalysisError.h"
#include "library/office/CompoundFile.h"
#include "library/office/DocReader.h"
#include "library/office/RtfReader.h"
#include "library/office/WordDocument.h"

using namespace velquin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzz::writeScratchFile("document", data, size);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const char* type : {"application/vnd.openxmlformats-officedocument.wordprocessingml.document",
                           "application/msword", "application/vnd.oasis.opendocument.text", "application/rtf"}) {
    VELQUIN_FUZZ_CHECK(wordImageCount(path, QString::fromLatin1(type)) >= 0, "negative picture count");
  }

  std::optional<RichText> text;
  try {
    text = loadWordDocument(path, QStringLiteral("application/msword"));
  } catch (const AnalysisError&) {
    return 0;
  }
  fuzz::checkRichText(*text);
  if (bytes.starts_with("{\\rtf")) {
    VELQUIN_FUZZ_CHECK(readRtf(bytes).text() == text->text(), "RTF signature not read as RTF");
  } else if (bytes.starts_with(compoundFileSignature)) {
    VELQUIN_FUZZ_CHECK(readDoc(bytes).text() == text->text(), "compound-file signature not read as doc");
  }
  return 0;
}

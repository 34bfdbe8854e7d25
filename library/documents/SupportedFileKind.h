// SPDX-License-Identifier: GPL-3.0-or-later
// The five kinds of document Velquin reads.
//
// Raw values are exact and case-sensitive. allSupportedFileKinds() lists the cases
// in declaration order. Which file has which kind is decided by FileKinds.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace velquin {

enum class SupportedFileKind {
  image,        // every image format the decoder reads, PDF excluded
  pdf,          // PDF documents
  text,         // plain text, CSV, TSV, JSON, YAML, XML, Markdown, logs, .env files
  word,         // docx, doc, odt and RTF documents
  spreadsheet,  // xlsx workbooks
};

const std::array<SupportedFileKind, 5>& allSupportedFileKinds();

std::string_view rawValue(SupportedFileKind kind);

std::optional<SupportedFileKind> supportedFileKindFromRawValue(std::string_view raw);

// True for text, word and spreadsheet (shown as a text preview); false for image
// and pdf (shown as a page preview).
bool isTextBased(SupportedFileKind kind);

}  // namespace velquin

template <>
struct std::hash<velquin::SupportedFileKind> {
  std::size_t operator()(velquin::SupportedFileKind kind) const noexcept {
    return std::hash<std::string_view>{}(velquin::rawValue(kind));
  }
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/documents/TextSource.h"

#include <array>
#include <utility>

namespace velquin {
namespace {

// One table serves both directions, so rawValue and textSourceFromRawValue stay inverses of each
// other.
constexpr std::array<std::pair<TextSource, std::string_view>, 5> kRawValues{{
    {TextSource::plainText, "plainText"},
    {TextSource::pdfText, "pdfText"},
    {TextSource::ocr, "ocr"},
    {TextSource::document, "document"},
    {TextSource::cells, "cells"},
}};

}  // namespace

std::string_view rawValue(TextSource source) {
  // A value outside the table, which can only come from a cast, gives an empty view.
  for (const auto& [candidate, raw] : kRawValues) {
    if (candidate == source) {
      return raw;
    }
  }
  return {};
}

std::optional<TextSource> textSourceFromRawValue(std::string_view raw) {
  // The match is exact, so "OCR" or "plaintext" gives nothing.
  for (const auto& [source, candidate] : kRawValues) {
    if (candidate == raw) {
      return source;
    }
  }
  return std::nullopt;
}

}  // namespace velquin

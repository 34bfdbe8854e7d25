// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/documents/SupportedFileKind.h"

namespace velquin {

const std::array<SupportedFileKind, 5>& allSupportedFileKinds() {
  // The order matches the enum's declaration; supportedFileKindFromRawValue searches it.
  static constexpr std::array<SupportedFileKind, 5> kinds{
      SupportedFileKind::image, SupportedFileKind::pdf, SupportedFileKind::text,
      SupportedFileKind::word, SupportedFileKind::spreadsheet};
  return kinds;
}

std::string_view rawValue(SupportedFileKind kind) {
  // Every enumerator returns inside the switch; the empty view is reached only for a value cast
  // from outside the enum.
  switch (kind) {
    case SupportedFileKind::image:
      return "image";
    case SupportedFileKind::pdf:
      return "pdf";
    case SupportedFileKind::text:
      return "text";
    case SupportedFileKind::word:
      return "word";
    case SupportedFileKind::spreadsheet:
      return "spreadsheet";
  }
  return {};
}

// A linear, exact, case-sensitive search: "pdf" gives pdf, while "PDF" or "" gives nothing.
std::optional<SupportedFileKind> supportedFileKindFromRawValue(std::string_view raw) {
  for (SupportedFileKind kind : allSupportedFileKinds()) {
    if (rawValue(kind) == raw) {
      return kind;
    }
  }
  return std::nullopt;
}

bool isTextBased(SupportedFileKind kind) {
  // Image and pdf give false.
  return kind == SupportedFileKind::text || kind == SupportedFileKind::word ||
         kind == SupportedFileKind::spreadsheet;
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/OutputNaming.h"

#include <system_error>

namespace velquin::OutputNaming {
namespace {

// Room for the longest number suffix moveNumbered adds: sizeof counts the terminating NUL, so 6 -
// 1 = 5 bytes.
constexpr std::size_t kNumberedSuffixReserve = sizeof(" 9999") - 1;
const std::string kCopyMarker = "_r";

bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// `text` cut to at most `maxBytes` without splitting a UTF-8 sequence.
std::string truncatedUtf8(const std::string& text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) {
    return text;
  }
  std::size_t end = maxBytes;
  // Steps back from the first byte that would be cut while it is a continuation byte, so the cut
  // lands before a sequence's first byte: "aé" is 61 C3 A9; with maxBytes 2, text[2] is A9, end
  // becomes 1, giving "a".
  while (end > 0 && isContinuationByte(text[end])) {
    --end;
  }
  return text.substr(0, end);
}

bool occupied(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  // symlink_status does not follow links, so a dangling link counts as occupied.
  return status.type() != std::filesystem::file_type::not_found &&
         status.type() != std::filesystem::file_type::none;
}

std::filesystem::path normalised(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path result = std::filesystem::weakly_canonical(path, error);
  return error ? path.lexically_normal() : result;
}

}  // namespace

std::string pathExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) {
    return {};
  }
  return name.substr(dot + 1);
}

std::string withoutExtension(const std::string& name) {
  const std::string extension = pathExtension(name);
  if (!extension.empty()) {
    return name.substr(0, name.size() - extension.size() - 1);
  }
  // Strips the dot of "file." but leaves a lone "." as it is.
  if (name.size() > 1 && name.back() == '.') {
    return name.substr(0, name.size() - 1);
  }
  return name;
}

bool isCopyName(const std::string& name) {
  std::string stem = withoutExtension(name);
  const std::size_t space = stem.rfind(' ');
  // A trailing " N" is dropped first: "Invoice_r 3.pdf" gives "Invoice_r 3", then "Invoice_r",
  // which ends in "_r". A bare "_r" is no copy name, since the stem must be longer than the
  // marker.
  if (space != std::string::npos && space + 1 < stem.size() &&
      stem.find_first_not_of("0123456789", space + 1) == std::string::npos) {
    stem.erase(space);
  }
  return stem.size() > kCopyMarker.size() && stem.ends_with(kCopyMarker);
}

std::filesystem::path outputURL(const std::filesystem::path& original,
                                const std::optional<std::string>& replacementExtension,
                                const std::filesystem::path& workFolder) {
  const std::string name = original.filename().string();
  std::string stem = withoutExtension(name);
  std::string extension = pathExtension(name);
  if (name.starts_with('.') && extension.empty()) {
    // A dot file such as ".env" has no extension, so its name without the dot serves as both stem
    // and extension.
    stem = extension = name.substr(1);
  }
  // erase with npos clears a stem made only of dots, which then becomes "file".
  stem.erase(0, stem.find_first_not_of('.'));
  if (replacementExtension) {
    extension = *replacementExtension;
  }
  const std::string dotted = extension.empty() ? std::string() : "." + extension;
  const std::size_t fixed = kCopyMarker.size() + kNumberedSuffixReserve + dotted.size();
  // With ".pdf", fixed is 2 + 5 + 4 = 11, so the stem keeps at most 244 bytes; an extension that
  // leaves no room cuts the stem to nothing.
  stem = truncatedUtf8(stem, fixed < kMaxNameBytes ? kMaxNameBytes - fixed : 0);
  if (stem.empty()) {
    stem = "file";
  }
  const std::filesystem::path originalNormalised = normalised(original);
  for (std::size_t n = 1;; ++n) {
    const std::string candidate =
        stem + kCopyMarker + (n == 1 ? std::string() : " " + std::to_string(n)) + dotted;
    const std::filesystem::path path = workFolder / candidate;
    // Normalised paths are compared so that the original is never picked, even when reached
    // through another spelling or a link.
    if (!occupied(path) && normalised(path) != originalNormalised) {
      return path;
    }
  }
}

}  // namespace velquin::OutputNaming

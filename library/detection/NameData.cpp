// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/NameData.h"

#include <unicode/unistr.h>

#include <algorithm>

#include "library/detection/TextFolding.h"

namespace velquin {

extern const std::string_view embeddedNameData;

namespace {

// The lookup key of a UTF-8 name; ASCII names, most of the data, skip decoding.
std::u16string keyOfUtf8Name(std::string_view name) {
  // Pure-ASCII names take a fast path that only maps A–Z to lower case, so "Rossi" is stored as
  // "rossi".
  if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::u16string key(name.size(), u'\0');
    std::transform(name.begin(), name.end(), key.begin(), [](char c) {
      return static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return key;
  }
  // Other names are decoded and keyed with nameLookupKey, the same key kindsOf builds for a
  // lookup, so stored and looked-up forms meet.
  const icu::UnicodeString decoded =
      icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  return nameLookupKey(std::u16string_view(reinterpret_cast<const char16_t*>(decoded.getBuffer()),
                                           static_cast<std::size_t>(decoded.length())));
}

}  // namespace

std::string_view NameData::embeddedText() { return embeddedNameData; }

const NameData& NameData::shared() {
  // A function-local static is built once, on the first call, and C++ makes that initialisation
  // thread-safe.
  static const NameData data(embeddedNameData);
  return data;
}

NameData::NameData(std::string_view text) {
  kinds_.reserve(text.size() / 8);
  std::size_t lineStart = 0;
  while (lineStart < text.size()) {
    std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    // Skips '#' comments, blank lines and any line not shaped "G x" or "S x"; "G " alone is too
    // short.
    if (line.size() < 3 || line[1] != ' ' || (line[0] != 'G' && line[0] != 'S')) continue;
    const std::u16string key = keyOfUtf8Name(line.substr(2));
    if (key.empty()) continue;
    // operator[] inserts a zero mask for a new key.
    std::uint8_t& kinds = kinds_[key];
    const std::uint8_t kind = line[0] == 'G' ? kGiven : kSurname;
    // Each kind is counted once per distinct key: a second "G Anna" adds nothing, while "G Anna"
    // plus "S Anna" adds one to each count and stores mask 3.
    if ((kinds & kind) == 0) (kind == kGiven ? givenNameCount_ : surnameCount_) += 1;
    kinds |= kind;
  }
}

std::uint8_t NameData::kindsOf(std::u16string_view word) const {
  const auto found = kinds_.find(nameLookupKey(word));
  // A word absent from the tables has no kinds, so every is* query gives false.
  return found == kinds_.end() ? 0 : found->second;
}

bool NameData::isGivenName(std::u16string_view word) const { return (kindsOf(word) & kGiven) != 0; }

bool NameData::isSurname(std::u16string_view word) const { return (kindsOf(word) & kSurname) != 0; }

bool NameData::isKnownName(std::u16string_view word) const { return kindsOf(word) != 0; }

std::u16string nameLookupKey(std::u16string_view word) {
  std::u16string key = foldedKey(word);
  std::replace(key.begin(), key.end(), u'\u2019', u'\'');
  return key;
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// The given names and surnames that the name tagger knows.
//
// The data is one UTF-8 text compiled into the library (data/names.txt): lines
// "G Name" for a given name and "S Name" for a surname, '#' lines are comments.
// NameData::shared() parses it once per process, thread-safely, and is read-only
// afterwards. Lookups take a word as it stands in a text and compare folded
// forms (foldedKey: case- and accent-blind), with the typographic apostrophe
// U+2019 taken as "'", so "ROSSI", "rossi" and "Rossi" are the same name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velquin {

class NameData {
 public:
  // The embedded data file, exactly as committed.
  static std::string_view embeddedText();

  // The tables of the embedded data, built on first use.
  static const NameData& shared();

  // Tables of `text`, in the format of the embedded file. Lines that are not
  // "G Name" or "S Name" are ignored.
  explicit NameData(std::string_view text);

  bool isGivenName(std::u16string_view word) const;
  bool isSurname(std::u16string_view word) const;
  bool isKnownName(std::u16string_view word) const;

  std::size_t givenNameCount() const { return givenNameCount_; }
  std::size_t surnameCount() const { return surnameCount_; }

 private:
  static constexpr std::uint8_t kGiven = 1;
  static constexpr std::uint8_t kSurname = 2;

  std::uint8_t kindsOf(std::u16string_view word) const;

  std::unordered_map<std::u16string, std::uint8_t> kinds_;
  std::size_t givenNameCount_ = 0;
  std::size_t surnameCount_ = 0;
};

// The key under which a word is looked up: folded, U+2019 as "'".
std::u16string nameLookupKey(std::u16string_view word);

}  // namespace velquin

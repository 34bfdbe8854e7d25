// SPDX-License-Identifier: GPL-3.0-or-later
// The check a recipient of an office copy would make with a search tool: whether
// any part of the package still holds a chosen value in any spelling a part can
// carry it in.
//
// valueSpellings() gives the byte sequences one value can be stored as: UTF-8 as it
// is and without its spaces, each of those percent-encoded (every byte outside the
// URI's unreserved characters as %XX, upper- and lower-case hex, and spaces as "+"
// too), and each of those in UTF-16LE and UTF-16BE. partsHoldingValues() searches
// every entry of a package for them, in its raw bytes and again after XML character
// references and the predefined entities are resolved, so "&amp;", "&#64;" and
// "&apos;" spellings are found as well. Matching is case-sensitive.
#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "library/office/ZipArchive.h"

namespace velquin::testing_support {

inline std::string withoutSpaceBytes(std::string text) {
  std::erase(text, ' ');
  return text;
}

inline std::string percentEncoded(std::string_view text, bool upperHex, bool spaceAsPlus) {
  const char* digits = upperHex ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (unreserved) {
      out.push_back(c);
    } else if (byte == ' ' && spaceAsPlus) {
      out.push_back('+');
    } else {
      out += {'%', digits[byte >> 4], digits[byte & 0xF]};
    }
  }
  return out;
}

inline std::string utf16Bytes(std::string_view utf8, bool bigEndian) {
  std::string bytes;
  for (const char16_t unit : QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String()) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

inline std::vector<std::string> valueSpellings(const std::u16string& value) {
  const std::string plain = QString::fromStdU16String(value).toStdString();
  std::set<std::string> spellings;
  for (const std::string& text : {plain, withoutSpaceBytes(plain)}) {
    spellings.insert(text);
    for (const bool upper : {true, false}) {
      for (const bool plus : {true, false}) spellings.insert(percentEncoded(text, upper, plus));
    }
  }
  std::set<std::string> all = spellings;
  for (const std::string& spelling : spellings) {
    all.insert(utf16Bytes(spelling, false));
    all.insert(utf16Bytes(spelling, true));
  }
  std::erase_if(all, [](const std::string& spelling) { return spelling.empty(); });
  return {all.begin(), all.end()};
}

// `bytes` with every XML character reference and predefined entity replaced by the
// UTF-8 of its character; anything else, malformed references included, stays.
inline std::string xmlReferencesResolved(std::string_view bytes) {
  static const std::vector<std::pair<std::string_view, char>> kEntities = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    if (bytes[at] != '&') {
      out.push_back(bytes[at++]);
      continue;
    }
    bool resolved = false;
    for (const auto& [entity, character] : kEntities) {
      if (bytes.substr(at, entity.size()) == entity) {
        out.push_back(character);
        at += entity.size();
        resolved = true;
        break;
      }
    }
    const std::size_t end = bytes.find(';', at);
    if (!resolved && bytes.substr(at, 2) == "&#" && end != std::string_view::npos && end - at <= 10) {
      const bool hex = at + 2 < end && (bytes[at + 2] == 'x' || bytes[at + 2] == 'X');
      const QString digits =
          QString::fromLatin1(bytes.data() + at + (hex ? 3 : 2), static_cast<qsizetype>(end - at - (hex ? 3 : 2)));
      bool ok = false;
      const uint code = digits.toUInt(&ok, hex ? 16 : 10);
      if (ok && code > 0 && code <= 0x10FFFF) {
        const char32_t character = code;
        out += QString::fromUcs4(&character, 1).toStdString();
        at = end + 1;
        resolved = true;
      }
    }
    if (!resolved) out.push_back(bytes[at++]);
  }
  return out;
}

// "part: value" for every entry of the package at `copy` holding one of `values` in
// one of its spellings; "(unreadable: ...)" when the package cannot be read.
inline std::vector<std::string> partsHoldingValues(const std::filesystem::path& copy,
                                                   const std::vector<std::u16string>& values) {
  std::vector<std::string> holding;
  try {
    const ZipArchive archive = ZipArchive::open(copy);
    for (const ZipArchive::Entry& entry : archive.entries()) {
      const std::vector<std::uint8_t> data = archive.entryData(entry);
      const std::string raw(data.begin(), data.end());
      const std::string resolved = xmlReferencesResolved(raw);
      for (const std::u16string& value : values) {
        for (const std::string& spelling : valueSpellings(value)) {
          if (raw.find(spelling) != std::string::npos || resolved.find(spelling) != std::string::npos) {
            holding.push_back(entry.name + ": " + QString::fromStdU16String(value).toStdString());
            break;
          }
        }
      }
    }
  } catch (const std::exception& error) {
    holding.push_back(std::string("(unreadable: ") + error.what() + ")");
  }
  return holding;
}

}  // namespace velquin::testing_support

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/ValueSpellings.h"

#include <algorithm>
#include <set>

#include "library/office/VisibleText.h"

namespace velquin {

namespace {

bool isLeftOut(char32_t c) { return c == U'+' || QChar::isSpace(c); }

// The letters of a text: its characters less white space and "+", each case-folded,
// with the range of the text each unit of the letters comes from.
struct Letters {
  std::u16string text;
  std::vector<qsizetype> start;
  std::vector<qsizetype> end;
};

Letters lettersOf(std::u16string_view text) {
  Letters letters;
  letters.text.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = text[i];
    std::size_t length = 1;
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1])) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      length = 2;
    }
    if (!isLeftOut(c)) {
      const char32_t folded = QChar::toCaseFolded(c);
      const char16_t units[2] = {QChar::requiresSurrogates(folded) ? QChar::highSurrogate(folded)
                                                                     : static_cast<char16_t>(folded),
                                 QChar::lowSurrogate(folded)};
      for (std::size_t k = 0; k < (QChar::requiresSurrogates(folded) ? 2u : 1u); ++k) {
        letters.text.push_back(units[k]);
        letters.start.push_back(static_cast<qsizetype>(i));
        letters.end.push_back(static_cast<qsizetype>(i + length));
      }
    }
    i += length;
  }
  return letters;
}

std::string utf8Of(const std::u16string& text) {
  return QString::fromStdU16String(text).toStdString();
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int continuationBytes(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return -1;
}

// Reads UTF-8 bytes as lettersOf() reads their text, escapes decoded, and feeds the
// letters in UTF-8 to `stream`; true as soon as it reports a match. Bytes that are no
// UTF-8 go to it as they are.
class LetterFeed {
 public:
  explicit LetterFeed(const MultiPatternSearch<char>& search) : stream_(search) {}

  bool read(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == '%' && i + 2 < bytes.size() && hexValue(bytes[i + 1]) >= 0 && hexValue(bytes[i + 2]) >= 0) {
        byte = static_cast<unsigned char>(hexValue(bytes[i + 1]) * 16 + hexValue(bytes[i + 2]));
        i += 3;
      } else {
        ++i;
      }
      if (take(byte)) return true;
    }
    return flushPending();
  }

 private:
  bool take(unsigned char byte) {
    if (missing_ > 0) {
      if ((byte & 0xC0) == 0x80) {
        pending_[held_++] = byte;
        character_ = (character_ << 6) | (byte & 0x3F);
        return --missing_ == 0 ? letter(character_, true) : false;
      }
      if (flushPending()) return true;
    }
    if (byte < 0x80) return letter(byte, false);
    missing_ = continuationBytes(byte);
    if (missing_ < 0) {
      missing_ = 0;
      return stream_.feed(static_cast<char>(byte));
    }
    pending_[0] = byte;
    held_ = 1;
    character_ = byte & (0x3F >> missing_);
    return false;
  }

  bool letter(char32_t c, bool completes) {
    if (completes) held_ = 0;
    if (c < 0x80) {
      if (c == U'+' || c == U' ' || (c >= 0x09 && c <= 0x0D)) return false;
      if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
      return stream_.feed(static_cast<char>(c));
    }
    if (isLeftOut(c)) return false;
    const char32_t folded = QChar::toCaseFolded(c);
    const QByteArray encoded = QString::fromUcs4(&folded, 1).toUtf8();
    for (const char unit : encoded) {
      if (stream_.feed(unit)) return true;
    }
    return false;
  }

  bool flushPending() {
    const int held = held_;
    held_ = 0;
    missing_ = 0;
    for (int k = 0; k < held; ++k) {
      if (stream_.feed(static_cast<char>(pending_[k]))) return true;
    }
    return false;
  }

  MultiPatternSearch<char>::Stream stream_;
  unsigned char pending_[4] = {};
  int held_ = 0;
  int missing_ = 0;
  char32_t character_ = 0;
};

}  // namespace

ValueSpellings::Patterns ValueSpellings::patternsOf(const std::vector<Value>& values) {
  Patterns patterns;
  std::set<std::u16string> seen;
  for (const Value& value : values) {
    std::u16string letters = lettersOf(value.value).text;
    if (letters.size() < kShortestSpelledValue || !seen.insert(letters).second) continue;
    patterns.bytes.push_back(utf8Of(letters));
    patterns.letters.push_back(std::move(letters));
    patterns.placeholders.push_back(QString::fromStdU16String(value.placeholder));
  }
  return patterns;
}

ValueSpellings::ValueSpellings(const std::vector<Value>& values) : ValueSpellings(patternsOf(values)) {}

ValueSpellings::ValueSpellings(Patterns patterns)
    : placeholders_(std::move(patterns.placeholders)), letters_(patterns.letters), bytes_(patterns.bytes) {}

std::vector<ValueSpellings::Range> ValueSpellings::ranges(const QString& text) const {
  if (empty()) return {};
  const VisibleText link = linkText(text);
  const Letters letters = lettersOf(link.visible.toStdU16String());
  std::vector<Range> found;
  for (const auto& match : letters_.findAll(letters.text)) {
    const qsizetype first = letters.start[match.start];
    const qsizetype last = letters.end[match.start + match.length - 1];
    // The source characters showing the visible range [first, last).
    const auto start = std::lower_bound(link.shownAt.begin(), link.shownAt.end(), first);
    const auto end = std::lower_bound(start, link.shownAt.end(), last);
    found.push_back({start - link.shownAt.begin(), end - start, placeholders_[match.pattern]});
  }
  return found;
}

std::optional<QString> ValueSpellings::replaced(const QString& text, bool percentEncoded) const {
  if (empty()) return std::nullopt;
  VisibleText link = linkText(text);
  const Letters letters = lettersOf(link.visible.toStdU16String());
  std::vector<VisibleText::Replacement> replacements;
  for (const auto& match : letters_.findAll(letters.text)) {
    replacements.push_back({{letters.start[match.start], letters.end[match.start + match.length - 1]},
                            placeholders_[match.pattern]});
  }
  if (replacements.empty()) return std::nullopt;
  link.percentEncoded = percentEncoded;
  return link.replaced(replacements);
}

bool ValueSpellings::mayHold(std::string_view utf8) const {
  if (empty()) return false;
  return LetterFeed(bytes_).read(utf8);
}

}  // namespace velquin

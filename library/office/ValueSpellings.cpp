// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/ValueSpellings.h"

#include <algorithm>
#include <map>

#include "library/office/VisibleText.h"

namespace velquin {

namespace {

bool isLeftOut(char32_t c) { return c == U'+' || QChar::isSpace(c); }

// The letters of a text: its characters less white space and "+", each case-folded,
// in UTF-8, with the range of the text each byte of the letters comes from.
struct Letters {
  std::string text;
  std::vector<qsizetype> start;
  std::vector<qsizetype> end;
};

// Writes the UTF-8 of `c` at `out`; returns the bytes written.
int writeUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Calls `letter` with each character of the text that is no white space or "+",
// case-folded, with the range of the text it comes from.
template <typename Letter>
void forEachLetter(std::u16string_view text, Letter letter) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = text[i];
    std::size_t length = 1;
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1])) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      length = 2;
    }
    if (!isLeftOut(c)) letter(QChar::toCaseFolded(c), i, i + length);
    i += length;
  }
}

Letters lettersOf(std::u16string_view text) {
  Letters letters;
  letters.text.reserve(text.size());
  forEachLetter(text, [&](char32_t c, std::size_t start, std::size_t end) {
    char bytes[4];
    letters.text.append(bytes, static_cast<std::size_t>(writeUtf8(c, bytes)));
    letters.start.resize(letters.text.size(), static_cast<qsizetype>(start));
    letters.end.resize(letters.text.size(), static_cast<qsizetype>(end));
  });
  return letters;
}

// The letters alone, as a pattern.
std::string keyOf(std::u16string_view value) {
  std::string key;
  key.reserve(value.size());
  forEachLetter(value, [&](char32_t c, std::size_t, std::size_t) {
    char bytes[4];
    key.append(bytes, static_cast<std::size_t>(writeUtf8(c, bytes)));
  });
  return key;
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
// letters in UTF-8 to a search, a few thousand at a time; true as soon as it reports
// a match. Bytes that are no UTF-8 go to it as they are.
class LetterFeed {
 public:
  explicit LetterFeed(const MultiPatternSearch<char>& search) : stream_(search) {}

  bool read(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte < 0x80 && byte != '%' && missing_ == 0) {
        ++i;
        if (byte == '+' || byte == ' ' || (byte >= 0x09 && byte <= 0x0D)) continue;
        if (byte >= 'A' && byte <= 'Z') byte += 'a' - 'A';
        if (add(static_cast<char>(byte))) return true;
        continue;
      }
      if (byte == '%' && i + 2 < bytes.size() && hexValue(bytes[i + 1]) >= 0 && hexValue(bytes[i + 2]) >= 0) {
        byte = static_cast<unsigned char>(hexValue(bytes[i + 1]) * 16 + hexValue(bytes[i + 2]));
        i += 3;
      } else {
        ++i;
      }
      if (take(byte)) return true;
    }
    return flushPending() || flush();
  }

 private:
  bool take(unsigned char byte) {
    if (missing_ > 0) {
      if ((byte & 0xC0) == 0x80) {
        pending_[held_++] = byte;
        character_ = (character_ << 6) | (byte & 0x3F);
        if (--missing_ > 0) return false;
        held_ = 0;
        return letter(character_);
      }
      if (flushPending()) return true;
    }
    if (byte < 0x80) return letter(byte);
    missing_ = continuationBytes(byte);
    if (missing_ < 0) {
      missing_ = 0;
      return add(static_cast<char>(byte));
    }
    pending_[0] = byte;
    held_ = 1;
    character_ = byte & (0x3F >> missing_);
    return false;
  }

  bool letter(char32_t c) {
    if (isLeftOut(c)) return false;
    char bytes[4];
    const int length = writeUtf8(QChar::toCaseFolded(c), bytes);
    for (int k = 0; k < length; ++k) {
      if (add(bytes[k])) return true;
    }
    return false;
  }

  bool add(char letter) {
    letters_[used_++] = letter;
    return used_ == kBatch && flush();
  }

  bool flush() {
    const bool found = stream_.feed(std::string_view(letters_, used_));
    used_ = 0;
    return found;
  }

  bool flushPending() {
    const int held = held_;
    held_ = 0;
    missing_ = 0;
    for (int k = 0; k < held; ++k) {
      if (add(static_cast<char>(pending_[k]))) return true;
    }
    return false;
  }

  static constexpr std::size_t kBatch = 4096;
  MultiPatternSearch<char>::Stream stream_;
  char letters_[kBatch];
  std::size_t used_ = 0;
  unsigned char pending_[4] = {};
  int held_ = 0;
  int missing_ = 0;
  char32_t character_ = 0;
};

bool isLetterAt(const QString& text, qsizetype index) {
  if (index < 0 || index >= text.size()) return false;
  const QChar unit = text[index];
  if (unit.isLowSurrogate() && index > 0 && text[index - 1].isHighSurrogate()) {
    return QChar::isLetter(QChar::surrogateToUcs4(text[index - 1], unit));
  }
  if (unit.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
    return QChar::isLetter(QChar::surrogateToUcs4(unit, text[index + 1]));
  }
  return unit.isLetter();
}

// Whether the visible range [first, last) stands as a word of its own at its
// letter edges: a letter at its start has no letter before it, a letter at its
// end none after it ("Andy Bridge" is not the end of "Sandy Bridge", "Luca" not
// the start of "Lucas"). Digits and signs may touch it ("0039 333…", "?q=AnnaBerg").
bool standsAlone(const QString& visible, qsizetype first, qsizetype last) {
  if (isLetterAt(visible, first) && isLetterAt(visible, first - 1)) return false;
  return !(isLetterAt(visible, last - 1) && isLetterAt(visible, last));
}

}  // namespace

ValueSpellings::Patterns ValueSpellings::patternsOf(const std::vector<std::u16string>& values,
                                                     const std::vector<std::u16string>& placeholders) {
  Patterns patterns;
  std::map<std::u16string, std::uint32_t> distinct;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!searches(values[i])) continue;
    patterns.letters.push_back(keyOf(values[i]));
    const auto [at, added] = distinct.try_emplace(placeholders[i], static_cast<std::uint32_t>(distinct.size()));
    if (added) patterns.placeholders.push_back(QString::fromStdU16String(placeholders[i]));
    patterns.placeholderOf.push_back(at->second);
  }
  return patterns;
}

ValueSpellings::ValueSpellings(const std::vector<std::u16string>& values, const std::vector<std::u16string>& placeholders)
    : ValueSpellings(patternsOf(values, placeholders)) {}

ValueSpellings::ValueSpellings(Patterns patterns)
    : placeholderOf_(std::move(patterns.placeholderOf)),
      placeholders_(std::move(patterns.placeholders)),
      letters_(patterns.letters) {}

bool ValueSpellings::searches(std::u16string_view value) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const bool secondHalf = i > 0 && QChar::isHighSurrogate(value[i - 1]) && QChar::isLowSurrogate(value[i]);
    if (!secondHalf && !isLeftOut(value[i])) ++characters;
  }
  return characters >= kShortestSpelledValue;
}

std::vector<ValueSpellings::Range> ValueSpellings::ranges(const QString& text) const {
  if (empty()) return {};
  const VisibleText link = linkText(text);
  const Letters letters = lettersOf(link.visible.toStdU16String());
  std::vector<Range> found;
  for (const auto& match : letters_.findAll(letters.text)) {
    const qsizetype first = letters.start[match.start];
    const qsizetype last = letters.end[match.start + match.length - 1];
    if (!standsAlone(link.visible, first, last)) continue;
    // The source characters showing the visible range [first, last).
    const auto start = std::lower_bound(link.shownAt.begin(), link.shownAt.end(), first);
    const auto end = std::lower_bound(start, link.shownAt.end(), last);
    found.push_back({start - link.shownAt.begin(), end - start, placeholders_[placeholderOf_[match.pattern]]});
  }
  return found;
}

std::optional<QString> ValueSpellings::replaced(const QString& text, bool percentEncoded) const {
  if (empty()) return std::nullopt;
  VisibleText link = linkText(text);
  const Letters letters = lettersOf(link.visible.toStdU16String());
  std::vector<VisibleText::Replacement> replacements;
  for (const auto& match : letters_.findAll(letters.text)) {
    const qsizetype first = letters.start[match.start];
    const qsizetype last = letters.end[match.start + match.length - 1];
    if (!standsAlone(link.visible, first, last)) continue;
    replacements.push_back({{first, last}, placeholders_[placeholderOf_[match.pattern]]});
  }
  if (replacements.empty()) return std::nullopt;
  link.percentEncoded = percentEncoded;
  return link.replaced(replacements);
}

bool ValueSpellings::mayHold(std::string_view utf8) const {
  if (empty()) return false;
  return LetterFeed(letters_).read(utf8);
}

}  // namespace velquin

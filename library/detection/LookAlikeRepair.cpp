// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/LookAlikeRepair.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "library/detection/Checksum.h"
#include "library/detection/DeviceIdentifierDetector.h"
#include "library/detection/IBANDetector.h"
#include "library/detection/IBANFormats.h"
#include "library/detection/LookAlikes.h"
#include "library/detection/PaymentCardDetector.h"
#include "library/detection/TaxCodeDetector.h"
#include "library/detection/TextScanning.h"
#include "library/detection/VATNumberDetector.h"

namespace velquin::LookAlikeRepair {

namespace {

using LookAlikes::Doubt;
using DetectorRun = std::function<std::vector<Detection>(std::u16string_view)>;

constexpr std::u16string_view kAlphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::u16string_view kMonthLetters = u"ABCDEHLMPRST";
constexpr std::u16string_view kHomonymLetters = u"LMNPQRSTUV";
// The detectors look one character around a value, and a VAT number's "IT "
// prefix is three.
constexpr std::int64_t kContextBefore = 3;
constexpr std::int64_t kContextAfter = 1;
constexpr std::size_t kLongestIBAN = 34;
constexpr std::size_t kShortestIBAN = 15;
constexpr std::int64_t kTaxCodeLength = 16;
constexpr std::int64_t kVATDigits = 11;
constexpr std::size_t kMostTaxCodeChanges = 2;
constexpr int kLeastTaxCodeLetters = 7;
constexpr int kLeastTaxCodeDigits = 4;
constexpr std::size_t kFewestCardDigits = 13;
constexpr std::size_t kMostCardDigits = 19;
constexpr std::size_t kIMEIDigits = 15;

// What may stand at one position of a format: a digit or not, and which capital
// letters (either case is read as the capital). Where the letters stand for
// digits (a tax code's homonym letters), a letter that looks like a digit may
// be that digit misread, so the digit is tried as well.
struct Slot {
  bool digit;
  std::u16string_view letters;
  bool lettersStandForDigits = false;

  bool holds(char16_t unit) const {
    return isAsciiDigit(unit) ? digit : letters.find(asciiUpper(unit)) != std::u16string_view::npos;
  }
};

constexpr Slot kDigit{true, {}};
constexpr Slot kLetter{false, kAlphabet};
constexpr Slot kMonth{false, kMonthLetters};
constexpr Slot kDigitOrHomonym{true, kHomonymLetters, true};
constexpr Slot kAlphanumeric{true, kAlphabet};

// A letter or digit, or a symbol that recognition reads in place of one.
bool isReadAsAlphanumeric(char16_t unit) { return isAsciiAlphanumeric(unit) || LookAlikes::symbolLike(unit); }

// A reading with its doubted characters, cut from the text with the context the
// detectors look at.
struct Candidate {
  std::int64_t windowStart = 0;
  std::u16string window;
  std::vector<Doubt> doubts;
};

Candidate candidateAround(std::u16string_view text, std::int64_t start, std::int64_t end) {
  const auto size = static_cast<std::int64_t>(text.size());
  Candidate candidate;
  candidate.windowStart = std::max<std::int64_t>(0, start - kContextBefore);
  const std::int64_t windowEnd = std::min(size, end + kContextAfter);
  candidate.window = std::u16string(text.substr(static_cast<std::size_t>(candidate.windowStart),
                                                static_cast<std::size_t>(windowEnd - candidate.windowStart)));
  return candidate;
}

void addDoubt(Candidate& candidate, std::int64_t index, std::u16string alternatives) {
  candidate.doubts.push_back({static_cast<std::size_t>(index - candidate.windowStart), std::move(alternatives)});
}

// The characters a symbol read at a position stands for: the digit it looks
// like and that digit's look-alike letters, or the one letter it looks like (a
// bracket is taken for a letter only: it often stands beside a number).
std::u16string standsFor(char16_t symbol) {
  const char16_t like = *LookAlikes::symbolLike(symbol);
  if (isAsciiDigit(like)) return like + std::u16string(LookAlikes::lettersLike(like));
  return std::u16string(1, like);
}

// Adds the doubt of the character at `index` against `slot`; false when no
// look-alike of it fits there.
bool judgeSlot(Candidate& candidate, std::u16string_view text, std::int64_t index, Slot slot) {
  const char16_t unit = text[static_cast<std::size_t>(index)];
  if (LookAlikes::symbolLike(unit)) {
    std::u16string alternatives;
    for (char16_t character : standsFor(unit)) {
      if (slot.holds(character)) alternatives.push_back(character);
    }
    if (alternatives.empty()) return false;
    addDoubt(candidate, index, std::move(alternatives));
    return true;
  }
  if (isAsciiDigit(unit)) {
    if (slot.digit) return true;
    std::u16string alternatives;
    for (char16_t letter : LookAlikes::lettersLike(unit)) {
      if (slot.letters.find(letter) != std::u16string_view::npos) alternatives.push_back(letter);
    }
    if (alternatives.empty()) return false;
    addDoubt(candidate, index, std::move(alternatives));
    return true;
  }
  if (!isAsciiLetter(unit)) return false;
  const std::u16string_view digits = LookAlikes::digitsLike(unit);
  if (slot.holds(unit)) {
    if (slot.lettersStandForDigits && !digits.empty()) {
      addDoubt(candidate, index, std::u16string(digits) + asciiUpper(unit));
    }
    return true;
  }
  if (!slot.digit || digits.empty()) return false;
  addDoubt(candidate, index, std::u16string(digits));
  return true;
}

// How many characters the repaired `reading` holds in another class (letter or
// digit) than was drawn: the doubted characters and those read against their
// shape (`againstShape`, window indices), against `asRead`, the window as
// recognition read it, whose characters read against their shape were drawn as
// the other class. A symbol read for a character changes no class.
std::size_t classChanges(const std::vector<Doubt>& doubts, const std::vector<std::size_t>& againstShape,
                         const std::u16string& asRead, const std::u16string& reading) {
  std::vector<std::size_t> indices(againstShape);
  for (const Doubt& doubt : doubts) indices.push_back(doubt.index);
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  std::size_t changes = 0;
  for (std::size_t index : indices) {
    const char16_t read = asRead[index];
    if (!isAsciiAlphanumeric(read)) continue;
    const bool drawnDigit =
        isAsciiDigit(read) != std::binary_search(againstShape.begin(), againstShape.end(), index);
    if (drawnDigit != isAsciiDigit(reading[index])) ++changes;
  }
  return changes;
}

// The detection of the repaired reading that `detect` reports over some doubted
// character, in the text's offsets, with the repaired characters as its value,
// turning at most `mostClassChanges` characters from what was drawn
// (classChanges, with `againstShape` in the window's indices). Nothing when the
// reading as it stands is already reported there, or when no repair is.
std::optional<Detection> repaired(Candidate& candidate, const DetectorRun& detect,
                                  std::size_t mostClassChanges = LookAlikes::kMostDoubts,
                                  const std::vector<std::size_t>& againstShape = {}) {
  if (candidate.doubts.empty() || candidate.doubts.size() > LookAlikes::kMostDoubts) return std::nullopt;
  auto overDoubt = [&](const std::vector<Detection>& detections) -> const Detection* {
    for (const Detection& detection : detections) {
      for (const Doubt& doubt : candidate.doubts) {
        const auto index = static_cast<std::int64_t>(doubt.index);
        if (detection.utf16Range.lowerBound <= index && index < detection.utf16Range.upperBound) return &detection;
      }
    }
    return nullptr;
  };
  if (overDoubt(detect(candidate.window))) return std::nullopt;
  // forEachRepair() puts each repair in place in the window it is given, so the
  // changes are counted against a copy of the reading as recognised.
  const std::u16string asRead = candidate.window;
  std::optional<Detection> found;
  LookAlikes::forEachRepair(candidate.window, candidate.doubts, [&](const std::u16string& reading) {
    if (classChanges(candidate.doubts, againstShape, asRead, reading) > mostClassChanges) return false;
    const std::vector<Detection> detections = detect(reading);
    const Detection* detection = overDoubt(detections);
    if (!detection) return false;
    found = detectionAt(detection->category, reading, detection->utf16Range.lowerBound,
                        detection->utf16Range.upperBound);
    found->utf16Range.lowerBound += candidate.windowStart;
    found->utf16Range.upperBound += candidate.windowStart;
    return true;
  });
  return found;
}

template <typename FixedDetector>
DetectorRun runOf() {
  return [](std::u16string_view text) { return FixedDetector().detect(text); };
}

// A letter or digit after none, or a symbol read for one after neither.
bool startsToken(std::u16string_view text, std::int64_t index) {
  const char16_t unit = text[static_cast<std::size_t>(index)];
  const bool first = index == 0;
  if (isAsciiAlphanumeric(unit)) return first || !isAsciiAlphanumeric(text[static_cast<std::size_t>(index - 1)]);
  return LookAlikes::symbolLike(unit) && (first || !isReadAsAlphanumeric(text[static_cast<std::size_t>(index - 1)]));
}

std::int64_t tokenEnd(std::u16string_view text, std::int64_t start) {
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t end = start;
  while (end < size && isAsciiAlphanumeric(text[static_cast<std::size_t>(end)])) ++end;
  return end;
}

// The positions of up to `most` letters and digits (or symbols read for them)
// from `start` on, with at most one space between two of them.
std::vector<std::int64_t> spacedCharacters(std::u16string_view text, std::int64_t start, std::size_t most) {
  const auto size = static_cast<std::int64_t>(text.size());
  std::vector<std::int64_t> positions;
  std::int64_t i = start;
  while (positions.size() < most && i < size) {
    if (isReadAsAlphanumeric(text[static_cast<std::size_t>(i)])) {
      positions.push_back(i++);
    } else if (text[static_cast<std::size_t>(i)] == u' ' && !positions.empty() && i + 1 < size &&
               isReadAsAlphanumeric(text[static_cast<std::size_t>(i + 1)])) {
      ++i;
    } else {
      break;
    }
  }
  return positions;
}

// The capital letters a country code's character may stand for, as read first.
std::u16string countryLetters(char16_t unit) {
  if (isAsciiLetter(unit)) return asciiUpper(unit) + std::u16string(LookAlikes::lettersLikeLetter(unit));
  if (LookAlikes::symbolLike(unit)) {
    std::u16string letters;
    for (char16_t character : standsFor(unit)) {
      if (isAsciiLetter(character)) letters.push_back(character);
    }
    return letters;
  }
  return std::u16string(LookAlikes::lettersLike(unit));
}

// Whether the country code, and every run of two or more positions of the
// account number where only letters may stand (`classes`, IBANFormats), hold at
// least one character read as a letter: digits alone never make a country, a
// bank code or any other letter field, however like letters they look.
bool hasReadLetterInEveryRun(std::u16string_view text, const std::vector<std::int64_t>& positions,
                             std::u16string_view classes) {
  const auto letterAt = [&](std::size_t k) { return !isAsciiDigit(text[static_cast<std::size_t>(positions[k])]); };
  if (!letterAt(0) && !letterAt(1)) return false;
  for (std::size_t k = 0; k < classes.size();) {
    if (classes[k] != u'a') {
      ++k;
      continue;
    }
    std::size_t end = k;
    bool letter = false;
    for (; end < classes.size() && classes[end] == u'a'; ++end) {
      if (letterAt(4 + end)) letter = true;
    }
    if (end - k >= 2 && !letter) return false;
    k = end;
  }
  return true;
}

void repairIBANs(std::u16string_view text, std::vector<Detection>& repairs) {
  const auto size = static_cast<std::int64_t>(text.size());
  const DetectorRun detect = runOf<IBANDetector>();
  for (std::int64_t start = 0; start + static_cast<std::int64_t>(kShortestIBAN) <= size; ++start) {
    if (!startsToken(text, start)) continue;
    const std::vector<std::int64_t> positions = spacedCharacters(text, start, kLongestIBAN);
    if (positions.size() < kShortestIBAN) continue;
    std::optional<Detection> found;
    for (char16_t first : countryLetters(text[static_cast<std::size_t>(start)])) {
      for (char16_t second : countryLetters(text[static_cast<std::size_t>(positions[1])])) {
        const std::u16string country{first, second};
        const std::optional<std::u16string_view> classes = IBANFormats::bbanClasses(country);
        if (!classes || found) continue;
        const std::size_t length = classes->size() + 4;
        if (positions.size() < length) continue;
        if (!hasReadLetterInEveryRun(text, positions, *classes)) continue;
        Candidate candidate = candidateAround(text, start, positions[length - 1] + 1);
        bool fits = true;
        for (std::size_t k = 0; k < 2; ++k) {
          if (asciiUpper(text[static_cast<std::size_t>(positions[k])]) == country[k]) continue;
          addDoubt(candidate, positions[k], std::u16string(1, country[k]));
        }
        for (std::size_t k = 2; k < length && fits; ++k) {
          const char16_t kind = k < 4 ? u'n' : (*classes)[k - 4];
          const Slot slot = kind == u'n' ? kDigit : kind == u'a' ? kLetter : kAlphanumeric;
          fits = judgeSlot(candidate, text, positions[k], slot);
        }
        if (fits) found = repaired(candidate, detect);
      }
    }
    if (found) {
      start = found->utf16Range.upperBound - 1;
      repairs.push_back(std::move(*found));
    }
  }
}

// Whether the `length` characters from `start` are letters, digits or symbols
// read for them, with no letter or digit right after.
bool isReadingOfLength(std::u16string_view text, std::int64_t start, std::int64_t length) {
  const auto size = static_cast<std::int64_t>(text.size());
  if (start + length > size) return false;
  for (std::int64_t i = start; i < start + length; ++i) {
    if (!isReadAsAlphanumeric(text[static_cast<std::size_t>(i)])) return false;
  }
  return start + length == size || !isAsciiAlphanumeric(text[static_cast<std::size_t>(start + length)]);
}

// Whether a sixteen-character reading is mostly shaped like a tax code already:
// letters at kLeastTaxCodeLetters of its nine letter positions and digits at
// kLeastTaxCodeDigits of its seven digit positions, a character read against its
// shape (`againstShape`, indices in the window where the reading starts at
// `readingStart`) counted in the class drawn. A product key or licence code of
// mixed letters and digits is not, and repairing it would invent a code.
template <typename Slots>
bool mostlyHoldsTaxCodeClasses(std::u16string_view reading, const Slots& slots,
                               const std::vector<std::size_t>& againstShape, std::size_t readingStart) {
  int letters = 0;
  int digits = 0;
  for (std::size_t k = 0; k < reading.size(); ++k) {
    const bool drawnOther = std::binary_search(againstShape.begin(), againstShape.end(), readingStart + k);
    const bool digit = isAsciiDigit(reading[k]) != drawnOther;
    const bool letter = isAsciiLetter(reading[k]) != drawnOther;
    if (slots[k].digit) {
      digits += digit;
    } else {
      letters += letter;
    }
  }
  return letters >= kLeastTaxCodeLetters && digits >= kLeastTaxCodeDigits;
}

// The indices in `candidate`'s window of the characters read against their shape
// (`readAgainstShape`, text offsets in order) from `start` to `end`.
std::vector<std::size_t> againstShapeIn(const Candidate& candidate, const ReadAgainstShape& readAgainstShape,
                                        std::int64_t start, std::int64_t end) {
  std::vector<std::size_t> indices;
  for (auto offset = std::lower_bound(readAgainstShape.begin(), readAgainstShape.end(), start);
       offset != readAgainstShape.end() && *offset < end; ++offset) {
    indices.push_back(static_cast<std::size_t>(*offset - candidate.windowStart));
  }
  return indices;
}

void repairTaxCodes(std::u16string_view text, const ReadAgainstShape& readAgainstShape,
                    std::vector<Detection>& repairs) {
  static constexpr Slot kSlots[kTaxCodeLength] = {
      kLetter, kLetter, kLetter, kLetter,         kLetter,         kLetter,         kDigitOrHomonym, kDigitOrHomonym,
      kMonth,  kDigitOrHomonym, kDigitOrHomonym, kLetter, kDigitOrHomonym, kDigitOrHomonym, kDigitOrHomonym, kLetter};
  const DetectorRun detect = runOf<TaxCodeDetector>();
  const auto size = static_cast<std::int64_t>(text.size());
  for (std::int64_t start = 0; start + kTaxCodeLength <= size; ++start) {
    if (!startsToken(text, start) || !isReadingOfLength(text, start, kTaxCodeLength)) continue;
    Candidate candidate = candidateAround(text, start, start + kTaxCodeLength);
    bool fits = true;
    for (std::int64_t k = 0; k < kTaxCodeLength && fits; ++k) fits = judgeSlot(candidate, text, start + k, kSlots[k]);
    if (!fits) continue;
    const std::vector<std::size_t> againstShape =
        againstShapeIn(candidate, readAgainstShape, start, start + kTaxCodeLength);
    const auto readingStart = static_cast<std::size_t>(start - candidate.windowStart);
    if (!mostlyHoldsTaxCodeClasses(text.substr(static_cast<std::size_t>(start), kTaxCodeLength), kSlots,
                                   againstShape, readingStart)) {
      continue;
    }
    if (std::optional<Detection> found = repaired(candidate, detect, kMostTaxCodeChanges, againstShape)) {
      repairs.push_back(std::move(*found));
    }
  }
}

// Whether "IT" and one space stand right before `start`.
bool followsItalyCode(std::u16string_view text, std::int64_t start) {
  if (start < 3 || text[static_cast<std::size_t>(start - 1)] != u' ') return false;
  const auto at = [&](std::int64_t index) { return asciiUpper(text[static_cast<std::size_t>(index)]); };
  const bool wordStart = start == 3 || !isAsciiAlphanumeric(text[static_cast<std::size_t>(start - 4)]);
  return at(start - 3) == u'I' && at(start - 2) == u'T' && wordStart;
}

// Whether the line that holds `index` names a VAT number: the word "IVA", "VAT"
// or "PIVA", or "P.I.", in any case. Eleven digits without such a label or the
// "IT" code are as likely an order or customer number, which a repair would make
// into a VAT number.
bool hasVATLabelOnLine(std::u16string_view text, std::int64_t index) {
  const std::size_t lineStart = text.rfind(u'\n', static_cast<std::size_t>(index)) + 1;
  const std::size_t lineEnd = std::min(text.find(u'\n', static_cast<std::size_t>(index)), text.size());
  std::u16string line;
  for (std::size_t i = lineStart; i < lineEnd; ++i) line.push_back(asciiUpper(text[i]));
  if (line.find(u"P.I.") != std::u16string::npos || line.find(u"P. I.") != std::u16string::npos) return true;
  for (std::size_t i = 0; i < line.size();) {
    if (!isAsciiLetter(line[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < line.size() && isAsciiLetter(line[end])) ++end;
    const std::u16string_view word(line.data() + i, end - i);
    if (word == u"IVA" || word == u"VAT" || word == u"PIVA") return true;
    i = end;
  }
  return false;
}

void repairVATNumbers(std::u16string_view text, std::vector<Detection>& repairs) {
  const DetectorRun detect = runOf<VATNumberDetector>();
  const auto size = static_cast<std::int64_t>(text.size());
  for (std::int64_t start = 0; start + kVATDigits <= size; ++start) {
    if (!startsToken(text, start)) continue;
    std::int64_t digits = start;
    bool prefixed = false;
    if (asciiUpper(text[static_cast<std::size_t>(start)]) == u'I' && start + 1 < size &&
        asciiUpper(text[static_cast<std::size_t>(start + 1)]) == u'T' &&
        isReadingOfLength(text, start, kVATDigits + 2)) {
      digits += 2;
      prefixed = true;
    } else if (!isReadingOfLength(text, start, kVATDigits)) {
      continue;
    }
    if (!prefixed && !followsItalyCode(text, start) && !hasVATLabelOnLine(text, start)) continue;
    const std::int64_t end = digits + kVATDigits;
    Candidate candidate = candidateAround(text, start, end);
    bool fits = true;
    for (std::int64_t k = digits; k < end && fits; ++k) fits = judgeSlot(candidate, text, k, kDigit);
    if (!fits) continue;
    if (std::optional<Detection> found = repaired(candidate, detect)) repairs.push_back(std::move(*found));
  }
}

// The end of the group of digits, look-alike letters and symbols read for
// digits at `start`, holding at least one digit and ending where no letter or
// digit follows; `start` when there is no such group.
std::int64_t digitGroupEnd(std::u16string_view text, std::int64_t start) {
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t end = start;
  bool digit = false;
  for (; end < size; ++end) {
    const char16_t unit = text[static_cast<std::size_t>(end)];
    const std::optional<char16_t> symbol = LookAlikes::symbolLike(unit);
    if (isAsciiDigit(unit)) {
      digit = true;
    } else if (isAsciiAlphanumeric(unit) ? LookAlikes::digitsLike(unit).empty() : !(symbol && isAsciiDigit(*symbol))) {
      break;
    }
  }
  if (end < size && isAsciiAlphanumeric(text[static_cast<std::size_t>(end)])) return start;
  return digit ? end : start;
}

void repairCards(std::u16string_view text, std::vector<Detection>& repairs) {
  const DetectorRun detect = runOf<PaymentCardDetector>();
  const auto size = static_cast<std::int64_t>(text.size());
  for (std::int64_t start = 0; start < size; ++start) {
    if (!startsToken(text, start)) continue;
    std::int64_t end = digitGroupEnd(text, start);
    if (end == start) continue;
    const auto separatorAt = [&](std::int64_t index) {
      const char16_t unit = text[static_cast<std::size_t>(index)];
      return unit == u' ' || unit == u'-';
    };
    while (end + 1 < size && separatorAt(end)) {
      const std::int64_t next = digitGroupEnd(text, end + 1);
      if (next == end + 1) break;
      end = next;
    }
    Candidate candidate = candidateAround(text, start, end);
    std::size_t characters = 0;
    for (std::int64_t i = start; i < end; ++i) {
      if (!isReadAsAlphanumeric(text[static_cast<std::size_t>(i)])) continue;
      ++characters;
      judgeSlot(candidate, text, i, kDigit);
    }
    if (characters >= kFewestCardDigits) {
      if (std::optional<Detection> found = repaired(candidate, detect)) repairs.push_back(std::move(*found));
    }
    start = end;
  }
}

// The start of an IMEI's value after the label at `start`: spaces or tabs, one
// ":", "#" or "=", spaces or tabs, and at most one line break with its indent.
std::int64_t afterIMEILabel(std::u16string_view text, std::int64_t start) {
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t i = start + 4;
  auto blanks = [&] {
    while (i < size && (text[static_cast<std::size_t>(i)] == u' ' || text[static_cast<std::size_t>(i)] == u'\t')) ++i;
  };
  blanks();
  if (i < size && std::u16string_view(u":#=").find(text[static_cast<std::size_t>(i)]) != std::u16string_view::npos) ++i;
  blanks();
  if (i < size && text[static_cast<std::size_t>(i)] == u'\n') {
    ++i;
    blanks();
  }
  return i;
}

bool isIMEILabel(std::u16string_view text, std::int64_t start) {
  static constexpr std::u16string_view kLabel = u"IMEI";
  if (start + 4 > static_cast<std::int64_t>(text.size()) || !startsToken(text, start)) return false;
  for (std::size_t k = 0; k < kLabel.size(); ++k) {
    if (asciiUpper(text[static_cast<std::size_t>(start) + k]) != kLabel[k]) return false;
  }
  return tokenEnd(text, start) == start + 4;
}

void repairIMEIs(std::u16string_view text, std::vector<Detection>& repairs) {
  const DetectorRun labelled = [](std::u16string_view window) {
    std::vector<Detection> imeis;
    for (Detection& detection : DeviceIdentifierDetector().detect(window)) {
      std::u16string digits;
      for (char16_t unit : detection.value) {
        if (isAsciiDigit(unit)) digits.push_back(unit);
      }
      if (digits.size() == kIMEIDigits && Checksum::passesLuhn(digits)) imeis.push_back(std::move(detection));
    }
    return imeis;
  };
  const auto size = static_cast<std::int64_t>(text.size());
  for (std::int64_t start = 0; start + 4 < size; ++start) {
    if (!isIMEILabel(text, start)) continue;
    const std::int64_t value = afterIMEILabel(text, start);
    const std::vector<std::int64_t> positions = spacedCharacters(text, value, kIMEIDigits);
    if (positions.size() < kIMEIDigits) continue;
    const std::int64_t end = positions.back() + 1;
    if (end < size && isAsciiAlphanumeric(text[static_cast<std::size_t>(end)])) continue;
    Candidate candidate = candidateAround(text, start, end);
    bool fits = true;
    for (std::size_t k = 0; k < positions.size() && fits; ++k) fits = judgeSlot(candidate, text, positions[k], kDigit);
    if (!fits) continue;
    if (std::optional<Detection> found = repaired(candidate, labelled)) repairs.push_back(std::move(*found));
  }
}

}  // namespace

std::vector<Detection> repairedIdentifiers(std::u16string_view text, const ReadAgainstShape& readAgainstShape) {
  std::vector<Detection> repairs;
  repairIBANs(text, repairs);
  repairTaxCodes(text, readAgainstShape, repairs);
  repairVATNumbers(text, repairs);
  repairCards(text, repairs);
  repairIMEIs(text, repairs);
  return repairs;
}

}  // namespace velquin::LookAlikeRepair

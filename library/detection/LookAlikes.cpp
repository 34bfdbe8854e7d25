// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/LookAlikes.h"

namespace velquin::LookAlikes {

namespace {

// Puts the alternatives of doubts[from...] in place, in order.
bool repairFrom(std::u16string& reading, const std::vector<Doubt>& doubts, std::size_t from,
                const std::function<bool(const std::u16string&)>& accepts) {
  // Once every doubt holds an alternative, the filled-in reading goes to `accepts`; recursion
  // depth equals the number of doubts, so at most kMostDoubts.
  if (from == doubts.size()) return accepts(reading);
  const Doubt& doubt = doubts[from];
  // The character as read is kept so it can be put back after the loop, whether or not a
  // combination was accepted.
  const char16_t read = reading[doubt.index];
  bool accepted = false;
  // Later doubts vary fastest: for doubts with "ODQ" then "IL", the order is O/I, O/L, D/I, D/L,
  // Q/I, Q/L.
  for (char16_t alternative : doubt.alternatives) {
    reading[doubt.index] = alternative;
    if (repairFrom(reading, doubts, from + 1, accepts)) {
      accepted = true;
      // Stops at the first accepted combination; later alternatives are never tried.
      break;
    }
  }
  // Restoring on both paths leaves the caller's reading unchanged; only `accepts` ever sees the
  // repaired text.
  reading[doubt.index] = read;
  return accepted;
}

}  // namespace

std::u16string_view digitsLike(char16_t letter) {
  switch (letter) {
    case u'O': case u'o': case u'D': case u'Q':
      return u"0";
    case u'I': case u'i': case u'L': case u'l':
      return u"1";
    case u'Z': case u'z':
      return u"2";
    case u'S': case u's':
      return u"5";
    case u'G': case u'b':
      return u"6";
    case u'T':
      return u"7";
    case u'B':
      return u"8";
    case u'g':
      // 'g' gives two candidates, tried 9 first, then 8.
      return u"98";
    case u'q':
      return u"9";
    default:
      return u"";
  }
}

std::u16string_view lettersLike(char16_t digit) {
  switch (digit) {
    case u'0':
      return u"ODQ";
    case u'1':
      return u"IL";
    case u'2':
      return u"Z";
    case u'5':
      return u"S";
    case u'6':
      return u"G";
    case u'7':
      return u"TZ";
    case u'8':
      return u"B";
    default:
      return {};
  }
}

std::u16string_view lettersLikeLetter(char16_t letter) {
  switch (letter) {
    case u'I': case u'i':
      return u"LT";
    case u'L': case u'l': case u'T': case u't':
      return u"I";
    default:
      return {};
  }
}

std::optional<char16_t> symbolLike(char16_t symbol) {
  switch (symbol) {
    case u'@': case u'\u00AE':
      return u'0';
    case u'(': case u'[':
      return u'I';
    case u'|':
      return u'1';
    case u'\u00A7': case u'$':
      return u'5';
    case u')': case u']': case u'}':
      return u'J';
    default:
      return std::nullopt;
  }
}

bool forEachRepair(std::u16string& reading, const std::vector<Doubt>& doubts,
                   const std::function<bool(const std::u16string&)>& accepts) {
  // Four doubts, or none, give false without calling `accepts`.
  if (doubts.empty() || doubts.size() > kMostDoubts) return false;
  for (const Doubt& doubt : doubts) {
    // An out-of-range index would make reading[doubt.index] write past the string, so such a set
    // is rejected before anything is changed.
    if (doubt.index >= reading.size() || doubt.alternatives.empty()) return false;
  }
  return repairFrom(reading, doubts, 0, accepts);
}

}  // namespace velquin::LookAlikes

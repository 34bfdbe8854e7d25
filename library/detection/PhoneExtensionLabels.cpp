// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/PhoneExtensionLabels.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <string>
#include <vector>

#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

bool isLabelSeparator(char16_t unit) {
  return unit == u' ' || unit == 0x00A0 || unit == u'\t' || unit == u',' || unit == u'-';
}

// Extension labels of the matcher, case-folded: "x", "#", "~", "int", "ext",
// "extn", "extension" (and its accented forms), "anexo", "доб" and the fullwidth
// forms.
const std::vector<std::u16string>& extensionLabels() {
  static const std::vector<std::u16string> labels = [] {
    std::vector<std::u16string> built{u"x",   u"\uFF58", u"#", u"\uFF03", u"~", u"\uFF5E", u"int",
                                      u"\uFF49\uFF4E\uFF54", u"anexo", u"\u0434\u043E\u0431"};
    for (const char16_t* first : {u"", u"e"}) {
      for (const char16_t* middle : {u"", u"ensi", u"ensio", u"ensio\u0301", u"ensi\u00F3"}) {
        for (const char16_t* last : {u"", u"n"}) built.push_back(std::u16string(first) + u"xt" + middle + last);
      }
    }
    for (const char16_t* label : {u"\uFF58\uFF54", u"\uFF58\uFF54\uFF4E", u"\uFF45\uFF58\uFF54",
                                  u"\uFF45\uFF58\uFF54\uFF4E"}) {
      built.push_back(label);
    }
    return built;
  }();
  return labels;
}

// The simple case folding of one code unit.
UChar32 foldedUnit(char16_t unit) {
  if (unit < 0x80) return (unit >= u'A' && unit <= u'Z') ? unit + 32 : unit;
  return u_foldCase(unit, U_FOLD_CASE_DEFAULT);
}

bool endsWithFolded(std::u16string_view text, std::int64_t end, std::u16string_view label) {
  const auto length = static_cast<std::int64_t>(label.size());
  if (end < length) return false;
  for (std::int64_t k = length - 1; k >= 0; --k) {
    if (foldedUnit(text[end - length + k]) != label[k]) return false;
  }
  return true;
}

bool startsWithFolded(std::u16string_view text, std::int64_t start, std::u16string_view label) {
  const auto length = static_cast<std::int64_t>(label.size());
  if (start + length > static_cast<std::int64_t>(text.size())) return false;
  for (std::int64_t k = 0; k < length; ++k) {
    if (foldedUnit(text[start + k]) != label[k]) return false;
  }
  return true;
}


}  // namespace

// Whether an extension (a label after tabs or commas, "#" after digits, or
// ";ext=") may follow a window that ends at `end`.
bool mayPrecedeExtension(std::u16string_view text, std::int64_t end) {
  std::int64_t i = end;
  while (i < static_cast<std::int64_t>(text.size()) && isLabelSeparator(text[i])) ++i;
  if (i == static_cast<std::int64_t>(text.size())) return false;
  const char16_t first = text[i];
  if (first < 0x80 && first != u';' && first != u'#' && first != u'~' && first != u'x' && first != u'X' &&
      first != u'e' && first != u'E' && first != u'i' && first != u'I' && first != u'a' && first != u'A') {
    return false;
  }
  if (startsWithFolded(text, i, u";ext=")) return true;
  const UChar32 folded = foldedUnit(first);
  for (const std::u16string& label : extensionLabels()) {
    if (label.front() == folded && startsWithFolded(text, i, label)) return true;
  }
  return false;
}

// Whether an extension label of an earlier number may end right before `start`
// (the label, then an optional ":" or "." and separators). A date after such a
// label may be split by the matcher into an extension and a new candidate.
bool mayFollowExtensionLabel(std::u16string_view text, std::int64_t start) {
  std::int64_t i = start;
  while (i > 0 && isLabelSeparator(text[i - 1])) --i;
  if (i > 0 && (text[i - 1] == u':' || text[i - 1] == u'.' || text[i - 1] == 0xFF0E)) --i;
  if (i == 0) return false;
  const char16_t last = text[i - 1];
  if (last < 0x80 && last != u'#' && last != u'~' && last != u'x' && last != u'X' && last != u't' &&
      last != u'T' && last != u'n' && last != u'N' && last != u'o' && last != u'O') {
    return false;
  }
  const UChar32 folded = foldedUnit(last);
  for (const std::u16string& label : extensionLabels()) {
    if (label.back() != folded || !endsWithFolded(text, i, label)) continue;
    std::int64_t j = i - static_cast<std::int64_t>(label.size());
    while (j > 0 && isLabelSeparator(text[j - 1])) --j;
    if (j > 0 && (isDecimalDigitAt(text, j - 1) || U16_IS_TRAIL(text[j - 1]) || text[j - 1] == u')' ||
                  text[j - 1] == u']' || text[j - 1] == 0xFF09 || text[j - 1] == 0xFF3D)) {
      return true;
    }
  }
  return false;
}

bool isExtensionLabelEnd(char16_t unit) {
  return isAsciiLetter(unit) || unit == u'#' || unit == 0xFF03 || unit == u'~' || unit == 0xFF5E ||
         (unit >= 0x0400 && unit <= 0x04FF) || (unit >= 0xFF41 && unit <= 0xFF5A) || unit == 0x0301 ||
         unit == 0x00F3;
}

}  // namespace velquin

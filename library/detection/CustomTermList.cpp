// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/CustomTermList.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>

#include "library/detection/TextFolding.h"

namespace velquin::CustomTermList {
namespace {

// Empty `locale` means ICU's default locale. Falls back to the root collator when the locale's
// cannot be made; null if that also fails or the numeric attribute fails, and the caller then
// sorts by folded key. Numeric ordering puts "file2" before "file10"; secondary strength ignores
// case but not accents.
std::unique_ptr<icu::Collator> fileNameCollator(std::string_view locale) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale icuLocale =
      locale.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(locale).c_str());
  // With no locale configured (C or POSIX) ICU picks en_US_POSIX, whose
  // collation orders code points, upper case first: not the order of file names.
  if (std::string_view(icuLocale.getVariant()) == "POSIX") icuLocale = icu::Locale::getRoot();
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icuLocale, status));
  if (U_FAILURE(status) || !collator) {
    status = U_ZERO_ERROR;
    collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return nullptr;
  }
  collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  collator->setStrength(icu::Collator::SECONDARY);
  // setStrength() takes no status, so this tests the attribute set above.
  if (U_FAILURE(status)) return nullptr;
  return collator;
}

// The shared procedure of adding and cleaned.
std::vector<std::u16string> cleanedTerms(const std::vector<std::u16string>& terms,
                                         std::string_view locale) {
  std::vector<std::u16string> kept;
  std::unordered_set<std::u16string> seen;
  for (const std::u16string& term : terms) {
    std::optional<std::u16string> normal = normalized(term);
    // Terms are kept by folded key, first wins; too-short terms give nothing and are dropped.
    if (!normal || !seen.insert(foldedKey(*normal)).second) continue;
    kept.push_back(std::move(*normal));
  }
  const std::unique_ptr<icu::Collator> collator = fileNameCollator(locale);
  if (collator) {
    std::stable_sort(kept.begin(), kept.end(), [&](const std::u16string& a, const std::u16string& b) {
      UErrorCode status = U_ZERO_ERROR;
      const UCollationResult result =
          collator->compare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                            static_cast<int32_t>(b.size()), status);
      // A failed comparison counts as not less, so the stable sort keeps that pair's order.
      return U_SUCCESS(status) && result == UCOL_LESS;
    });
  } else {
    std::stable_sort(kept.begin(), kept.end(), [](const std::u16string& a, const std::u16string& b) {
      // Without a collator: code-unit order of the folded keys.
      return foldedKey(a) < foldedKey(b);
    });
  }
  return kept;
}

}  // namespace

// Each White_Space run becomes one U+0020 only between kept characters; leading and trailing runs
// vanish, since the space is added before the next character and only once result is non-empty. "
// New\t\tYork " gives "New York"; " a " gives "a", one cluster, so nothing.
std::optional<std::u16string> normalized(std::u16string_view term) {
  std::u16string result;
  bool pendingSeparator = false;
  for (std::size_t i = 0; i < term.size();) {
    const std::size_t start = i;
    UChar32 c;
    U16_NEXT(term.data(), i, term.size(), c);
    if (u_isUWhiteSpace(c)) {
      pendingSeparator = !result.empty();
      continue;
    }
    if (pendingSeparator) result.push_back(u' ');
    pendingSeparator = false;
    result.append(term.substr(start, i - start));
  }
  if (graphemeClusterCount(result) < minimumLength) return std::nullopt;
  return result;
}

bool contains(std::u16string_view term, const std::vector<std::u16string>& storedTerms) {
  const std::optional<std::u16string> normal = normalized(term);
  if (!normal) return false;
  // The probe is normalised and folded once; each stored term is folded on every call.
  const std::u16string key = foldedKey(*normal);
  return std::any_of(storedTerms.begin(), storedTerms.end(),
                     [&](const std::u16string& stored) { return foldedKey(stored) == key; });
}

std::vector<std::u16string> adding(std::u16string_view term,
                                   const std::vector<std::u16string>& storedTerms,
                                   std::string_view locale) {
  std::vector<std::u16string> terms = storedTerms;
  // The new term goes last, so a stored term with the same folded key is kept in its place.
  terms.emplace_back(term);
  return cleanedTerms(terms, locale);
}

std::vector<std::u16string> cleaned(const std::vector<std::u16string>& storedTerms,
                                    std::string_view locale) {
  return cleanedTerms(storedTerms, locale);
}

}  // namespace velquin::CustomTermList

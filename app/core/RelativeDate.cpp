// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/RelativeDate.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace velquin {
// "C", "POSIX" and their encodings ("C.UTF-8") name no language, and ICU would
// word them with the root locale's plural rules ("1 seconds ago").
icu::Locale wordingLocale(std::string_view requested) {
  const icu::Locale chosen =
      requested.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(requested).c_str());
  const std::string language = chosen.getLanguage();
  const std::string variant = chosen.getVariant();
  if (chosen.isBogus() || language.empty() || language == "c" || language == "posix" || variant == "POSIX")
    return icu::Locale("en_US");
  return chosen;
}

QString relativeDateText(Date date, Date now, std::string_view locale) {
  constexpr double day = 86400;
  // Units run from largest to smallest, and the loop takes the first whose truncated count is not
  // zero.
  static constexpr std::array<std::pair<double, URelativeDateTimeUnit>, 7> units{{
      {365 * day, UDAT_REL_UNIT_YEAR},
      {30 * day, UDAT_REL_UNIT_MONTH},
      {7 * day, UDAT_REL_UNIT_WEEK},
      {day, UDAT_REL_UNIT_DAY},
      {3600, UDAT_REL_UNIT_HOUR},
      {60, UDAT_REL_UNIT_MINUTE},
      {1, UDAT_REL_UNIT_SECOND},
  }};
  // Negative for the past. With date 90 minutes before now, seconds is -5400. Years, months, weeks
  // and days all truncate to 0, and hours give trunc(-1.5) = -1, so "1 hour ago".
  const double seconds = (date - now).count();
  // Under one second apart, every count is 0, so offset stays 0 in seconds.
  double offset = 0;
  URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
  for (const auto& [length, candidate] : units) {
    const double count = std::trunc(seconds / length);
    if (count != 0) {
      offset = count;
      unit = candidate;
      break;
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  // A formatter is built on every call; the null number format lets ICU use the locale's own.
  icu::RelativeDateTimeFormatter formatter(wordingLocale(locale), nullptr, UDAT_STYLE_LONG,
                                           UDISPCTX_CAPITALIZATION_NONE, status);
  if (U_FAILURE(status)) return {};
  icu::UnicodeString text;
  formatter.format(offset, unit, text, status);
  if (U_FAILURE(status)) return {};
  // UnicodeString and QString both hold UTF-16, so the buffer is copied by its length.
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/RelativeDate.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace velquin {

QString relativeDateText(Date date, Date now, std::string_view locale) {
  constexpr double day = 86400;
  static constexpr std::array<std::pair<double, URelativeDateTimeUnit>, 7> units{{
      {365 * day, UDAT_REL_UNIT_YEAR},
      {30 * day, UDAT_REL_UNIT_MONTH},
      {7 * day, UDAT_REL_UNIT_WEEK},
      {day, UDAT_REL_UNIT_DAY},
      {3600, UDAT_REL_UNIT_HOUR},
      {60, UDAT_REL_UNIT_MINUTE},
      {1, UDAT_REL_UNIT_SECOND},
  }};
  const double seconds = (date - now).count();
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
  const icu::Locale icuLocale =
      locale.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(locale).c_str());
  icu::RelativeDateTimeFormatter formatter(icuLocale, nullptr, UDAT_STYLE_LONG,
                                           UDISPCTX_CAPITALIZATION_NONE, status);
  if (U_FAILURE(status)) return {};
  icu::UnicodeString text;
  formatter.format(offset, unit, text, status);
  if (U_FAILURE(status)) return {};
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace velquin

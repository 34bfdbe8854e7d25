// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray/TrayTexts.h"

#include <QCoreApplication>

#include "app/core/RelativeDate.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <array>
#include <cmath>
#include <memory>
#include <utility>

namespace velquin::TrayTexts {
namespace {

QString tr(const char* text) { return QCoreApplication::translate("TrayView", text); }

QString fromIcu(const icu::UnicodeString& text) {
  // Copies `length` UTF-16 units out of ICU's buffer into the QString; UChar and QChar are both
  // 16-bit.
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace

QString relativeDate(double offsetSeconds, const QLocale& locale) {
  // Ordered from largest to smallest, so the first unit whose size the magnitude reaches is
  // chosen.
  constexpr std::array<std::pair<double, URelativeDateTimeUnit>, 5> units{{
      {604800, UDAT_REL_UNIT_WEEK},
      {86400, UDAT_REL_UNIT_DAY},
      {3600, UDAT_REL_UNIT_HOUR},
      {60, UDAT_REL_UNIT_MINUTE},
      {1, UDAT_REL_UNIT_SECOND},
  }};
  double count = 0;
  URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
  // A non-finite offset counts as 0, so it matches no unit and keeps seconds with a count of 0.
  const double magnitude = std::isfinite(offsetSeconds) ? std::fabs(offsetSeconds) : 0;
  for (const auto& [seconds, candidate] : units) {
    if (magnitude >= seconds) {
      // Example: -90000 s is at least 86400, giving a count of 1 in days and an offset of -1;
      // 172799 s truncates to 1 day.
      count = std::trunc(magnitude / seconds);
      unit = candidate;
      break;
    }
  }
  // The sign is restored only after truncating, so past and future offsets round toward zero
  // alike.
  const double offset = offsetSeconds < 0 ? -count : count;

  UErrorCode status = U_ZERO_ERROR;
  // A formatter is built for each call from the locale's name.
  icu::RelativeDateTimeFormatter formatter(wordingLocale(locale.name().toStdString()), nullptr, UDAT_STYLE_LONG,
                                           UDISPCTX_CAPITALIZATION_NONE, status);
  icu::UnicodeString text;
  if (U_SUCCESS(status)) {
    formatter.format(offset, unit, text, status);
  }
  // Any ICU failure, whether in construction or in formatting, gives an empty string.
  if (U_FAILURE(status)) {
    return QString();
  }
  return fromIcu(text);
}

QString summaryLine(const std::string& summary, double offsetSeconds, const QLocale& locale) {
  return QString::fromStdString(summary) + separator + relativeDate(offsetSeconds, locale);
}

std::optional<QString> notesLine(const std::vector<std::string>& details) {
  if (details.empty()) {
    return std::nullopt;
  }
  QStringList parts;
  for (const std::string& detail : details) {
    parts.append(QString::fromStdString(detail));
  }
  QString line = parts.join(separator);
  // Details that are all empty strings still give a line, the empty one, not nothing.
  if (line.isEmpty()) {
    return line;
  }
  // The first character may be a surrogate pair; upper-case it as one.
  const int first = line.at(0).isHighSurrogate() && line.size() > 1 ? 2 : 1;
  return line.left(first).toUpper() + line.mid(first);
}

QString pagerLabel(int selectedIndex, int count) {
  // The pager counts from 1: index 0 of 3 shows "1/3".
  return tr("%1/%2").arg(selectedIndex + 1).arg(count);
}

QString copyAllHelp(int members) { return tr("Copy the %1 copies made together").arg(members); }

QString copyTitle(bool copied) { return copied ? tr("Copied") : tr("Copy"); }
QString copyAllTitle(bool copied) { return copied ? tr("Copied") : tr("Copy All"); }
QString revealTitle() { return tr("Show in Folder"); }
QString removeTitle() { return tr("Remove"); }

QString originalCaption() { return tr("Original"); }
QString redactedCaption(bool missing) { return missing ? tr("Moved or deleted") : tr("Drag to share"); }

ButtonStates buttonStates(bool missing, int members, int index, int count) {
  // Example: index 0 of a count of 1 hides the pager and disables both previous and next.
  return ButtonStates{
      .copyEnabled = !missing,
      .copyAllShown = members >= 2,
      .revealEnabled = !missing,
      .pagerShown = count >= 2,
      .previousEnabled = index > 0,
      .nextEnabled = index + 1 < count,
  };
}

}  // namespace velquin::TrayTexts

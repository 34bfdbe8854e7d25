// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the tray view and which of its buttons are shown and enabled.
//
// Fixed texts go through QCoreApplication::translate (context "TrayView") with the
// English text as key; summaries, notes, names and captions are shown as given.
// relativeDate(offset) writes an offset in seconds (negative: in the past) with
// ICU's relative date format in long style with named wording ("yesterday",
// "now"), in the largest of week, day, hour, minute and second whose count is at
// least 1, the count truncated; under one second it is "now". A locale without a
// language (QLocale::c(), as under LANG=C) words it by English rules
// (wordingLocale).
// notesLine joins the details with " · " and upper-cases the first character;
// nothing when there are no details.
#pragma once

#include <QLocale>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace velquin::TrayTexts {

inline const QString separator = QStringLiteral(" \u00B7 ");

QString relativeDate(double offsetSeconds, const QLocale& locale = QLocale::system());
QString summaryLine(const std::string& summary, double offsetSeconds,
                    const QLocale& locale = QLocale::system());
std::optional<QString> notesLine(const std::vector<std::string>& details);
QString pagerLabel(int selectedIndex, int count);
QString copyAllHelp(int members);

QString copyTitle(bool copied);
QString copyAllTitle(bool copied);
QString revealTitle();
QString removeTitle();

QString originalCaption();
QString redactedCaption(bool missing);

// What the button row shows for one entry.
struct ButtonStates {
  bool copyEnabled;
  bool copyAllShown;
  bool revealEnabled;
  bool pagerShown;
  bool previousEnabled;
  bool nextEnabled;

  friend bool operator==(const ButtonStates&, const ButtonStates&) = default;
};

// `missing`: the shown copy is missing; `members`: entries of its batch still
// listed (itself included); `index` and `count`: its place in the tray.
ButtonStates buttonStates(bool missing, int members, int index, int count);

}  // namespace velquin::TrayTexts

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/tray/TrayTexts.h"

namespace velquin {
namespace {

TEST(TrayTexts, RelativeDatesInUsEnglish) {
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  const struct {
    double offset;
    const char* text;
  } cases[] = {
      {0, "now"},
      {-0.6, "now"},
      {-30, "30 seconds ago"},
      {-5 * 60, "5 minutes ago"},
      {-3600, "1 hour ago"},
      {-26 * 3600, "yesterday"},
      {-2 * 86400, "2 days ago"},
      {-8 * 86400, "last week"},
  };
  for (const auto& c : cases) {
    // The offset is streamed after a failure, so the report names the case that broke. Cases run
    // from oldest to newest: -26 * 3600 is 93600 s and reads "yesterday", -2 * 86400 is 172800 s
    // and reads "2 days ago", and -8 * 86400 is 691200 s and reads "last week". Both 0 and -0.6 s
    // read "now".
    EXPECT_EQ(TrayTexts::relativeDate(c.offset, english), QString(c.text)) << c.offset;
  }
}

// The C locale (a system without a language) words dates by English rules, the
// singular included; so does US English.
TEST(TrayTexts, RelativeDatesUnderTheCLocaleAreEnglish) {
  const struct {
    double offset;
    const char* text;
  } cases[] = {{-1, "1 second ago"}, {-2, "2 seconds ago"}, {-60, "1 minute ago"}, {-120, "2 minutes ago"}};
  // The same table is checked under both locales, so each one must pick the singular at a count of
  // 1 and the plural at 2, for seconds and for minutes.
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
    for (const auto& c : cases) {
      EXPECT_EQ(TrayTexts::relativeDate(c.offset, locale), QString(c.text))
          << locale.name().toStdString() << " " << c.offset;
    }
  }
}

TEST(TrayTexts, SummaryAndNotesLines) {
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  // The summary joins the given text and the relative date with a middle dot (U+00B7), with a
  // space on each side.
  EXPECT_EQ(TrayTexts::summaryLine("3 items redacted", -30, english),
            QString::fromUtf8("3 items redacted \u00B7 30 seconds ago"));
  // An empty list of details gives no line at all, not an empty string.
  EXPECT_EQ(TrayTexts::notesLine({}), std::nullopt);
  EXPECT_EQ(TrayTexts::notesLine({"saved in Velquin's folder"}), QString("Saved in Velquin's folder"));
  EXPECT_EQ(TrayTexts::notesLine({"metadata removed", "2 pages"}),
            QString::fromUtf8("Metadata removed \u00B7 2 pages"));
  // The first letter is upper-cased even when it is not ASCII, so é becomes É.
  EXPECT_EQ(TrayTexts::notesLine({"élan"}), QString::fromUtf8("Élan"));
}

TEST(TrayTexts, PagerHelpTitlesAndCaptions) {
  // The index is zero-based and the count is not, so index 1 of 5 reads "2/5".
  EXPECT_EQ(TrayTexts::pagerLabel(1, 5), "2/5");
  EXPECT_EQ(TrayTexts::copyAllHelp(3), "Copy the 3 copies made together");
  EXPECT_EQ(TrayTexts::copyTitle(false), "Copy");
  EXPECT_EQ(TrayTexts::copyTitle(true), "Copied");
  EXPECT_EQ(TrayTexts::copyAllTitle(false), "Copy All");
  EXPECT_EQ(TrayTexts::copyAllTitle(true), "Copied");
  EXPECT_EQ(TrayTexts::revealTitle(), "Show in Folder");
  EXPECT_EQ(TrayTexts::removeTitle(), "Remove");
  EXPECT_EQ(TrayTexts::originalCaption(), "Original");
  EXPECT_EQ(TrayTexts::redactedCaption(false), "Drag to share");
  EXPECT_EQ(TrayTexts::redactedCaption(true), "Moved or deleted");
}

// Reading the table: the fifth flag is false only at index 0, and the sixth only at the last
// index. The second and fourth flags need more than one member. A missing copy clears the first
// and third flags.
TEST(TrayTexts, ButtonStates) {
  using S = TrayTexts::ButtonStates;
  const struct {
    const char* name;
    bool missing;
    int members, index, count;
    S expected;
  } cases[] = {
      {"single", false, 1, 0, 1, S{true, false, true, false, false, false}},
      {"missing copy", true, 1, 0, 1, S{false, false, false, false, false, false}},
      {"batch, second of three", false, 3, 1, 3, S{true, true, true, true, true, true}},
      {"batch, first", false, 3, 0, 3, S{true, true, true, true, false, true}},
      {"batch, last", false, 3, 2, 3, S{true, true, true, true, true, false}},
      {"partly missing members", true, 3, 1, 3, S{false, true, false, true, true, true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrayTexts::buttonStates(c.missing, c.members, c.index, c.count), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace velquin

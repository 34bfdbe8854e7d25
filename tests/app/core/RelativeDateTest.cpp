// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/RelativeDate.h"

#include <gtest/gtest.h>

namespace velquin {
namespace {

// Each case pairs an offset in seconds from a fixed now with the expected English text. The text
// uses the largest whole unit, dropping the fraction: -59.9 s reads 59 seconds, 2 h 59 m 59 s back
// is still 2 hours, 1.5 days back is yesterday, and -0.6 s is now.
TEST(RelativeDate, LargestWholeUnitWordedByIcu) {
  const Date now = Date(Seconds(1'800'000'000));
  constexpr double day = 86400;
  const std::pair<double, const char*> cases[] = {
      {0, "now"},
      {-0.6, "now"},
      {-30, "30 seconds ago"},
      {-59.9, "59 seconds ago"},
      {-60, "1 minute ago"},
      {-2 * 3600, "2 hours ago"},
      {-2 * 3600 - 3599, "2 hours ago"},
      {-day, "yesterday"},
      {-1.5 * day, "yesterday"},
      {-2 * day, "2 days ago"},
      {-7 * day, "last week"},
      {-20 * day, "2 weeks ago"},
      {-90 * day, "3 months ago"},
      {-400 * day, "last year"},
      {-800 * day, "2 years ago"},
      {day, "tomorrow"},
      {5 * 60, "in 5 minutes"},
  };
  for (const auto& [offset, expected] : cases) {
    // The offset is streamed into the failure message so a mismatch names its case.
    EXPECT_EQ(relativeDateText(now + Seconds(offset), now, "en").toStdString(), expected) << offset;
  }
}

// The locale argument alone chooses the language: one day back gives the Italian and German words
// for yesterday.
TEST(RelativeDate, FollowsTheLocaleGiven) {
  const Date now = Date(Seconds(1'800'000'000));
  EXPECT_EQ(relativeDateText(now - Seconds(86400), now, "it").toStdString(), "ieri");
  EXPECT_EQ(relativeDateText(now - Seconds(86400), now, "de").toStdString(), "gestern");
}

// Without a usable system locale the English rules apply, singular included.
TEST(RelativeDate, NoLanguageMeansEnglishRules) {
  const Date now = Date(Seconds(1'800'000'000));
  const std::pair<double, const char*> cases[] = {
      {-1, "1 second ago"}, {-60, "1 minute ago"}, {-120, "2 minutes ago"}, {-3600, "1 hour ago"}};
  // Each of these locale names, the C and POSIX ones included, must give the same English singular
  // and plural forms, such as "1 second ago" beside "2 minutes ago".
  for (const char* locale : {"C", "POSIX", "C.UTF-8", "en_US_POSIX", "en_US"}) {
    for (const auto& [offset, expected] : cases) {
      EXPECT_EQ(relativeDateText(now + Seconds(offset), now, locale).toStdString(), expected)
          << locale << " " << offset;
    }
  }
}

}  // namespace
}  // namespace velquin

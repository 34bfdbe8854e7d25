// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/tray/TrayList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/tray/TrayRetention.h"

namespace velquin {
namespace {

// Fixed reference instant. Every entry date and expiry check in these tests is measured from it,
// so no result depends on the wall clock.
const Date kNow{Seconds(1'800'000'000.0)};

// Builds an entry with a fresh random id, paths built from name, a fixed summary and the given
// date. Details and ownedByApp keep their defaults.
TrayEntry entryMadeAt(Date date, const std::string& name = "copy") {
  TrayEntry entry;
  entry.id = Uuid::random();
  entry.original = "/home/user/" + name + ".png";
  entry.redacted = "/home/user/" + name + " (redacted).png";
  entry.summary = "1 item redacted";
  entry.date = date;
  return entry;
}

// Dates an entry secondsOld before kNow. A negative age dates it in the future, which the expiry
// cases rely on.
TrayEntry entryAged(double secondsOld, const std::string& name = "copy") {
  return entryMadeAt(kNow - Seconds(secondsOld), name);
}

// Reduces entries to their ids so that order can be compared as one vector.
std::vector<Uuid> idsOf(const std::vector<TrayEntry>& entries) {
  std::vector<Uuid> ids;
  for (const TrayEntry& entry : entries) {
    ids.push_back(entry.id);
  }
  return ids;
}

TEST(TrayList, StartsEmptyWithOneDayRetentionAndCapacityTwenty) {
  const TrayList list;
  EXPECT_TRUE(list.entries().empty());
  EXPECT_EQ(list.retention(), 86400.0);
  EXPECT_EQ(TrayList::defaultRetention, 86400.0);
  EXPECT_EQ(TrayList::capacity, 20);
}

// older is aged 10 s while newerDate is aged 5000 s. The expected order shows that position
// follows insertion order, not date.
TEST(TrayList, InsertsNewestFirstWhateverTheDates) {
  TrayList list;
  const TrayEntry older = entryAged(10);
  const TrayEntry newerDate = entryAged(5000);
  list.insert(older);
  list.insert(newerDate);
  EXPECT_EQ(idsOf(list.entries()), (std::vector<Uuid>{newerDate.id, older.id}));
}

// Entries 0 to 18 are aged 0 to 18 s. The twentieth insert reaches capacity with no eviction, and
// the twenty-first must return exactly the first-inserted entry.
TEST(TrayList, FillsToCapacityThenEvictsExactlyTheOldestInserted) {
  TrayList list;
  std::vector<Uuid> insertedIds;
  for (int i = 0; i < 19; ++i) {
    const TrayEntry entry = entryAged(i, "file" + std::to_string(i));
    insertedIds.push_back(entry.id);
    EXPECT_TRUE(list.insert(entry).empty());
  }
  ASSERT_EQ(list.entries().size(), 19u);

  const TrayEntry twentieth = entryAged(19);
  EXPECT_TRUE(list.insert(twentieth).empty()) << "19 -> 20 evicts nothing";
  EXPECT_EQ(list.entries().size(), 20u);

  // Copied before the overflowing insert, because that insert removes it from the list.
  const TrayEntry firstInserted = list.entries().back();
  ASSERT_EQ(firstInserted.id, insertedIds.front());
  const TrayEntry newest = entryAged(0, "newest");
  const std::vector<TrayEntry> evicted = list.insert(newest);
  ASSERT_EQ(evicted.size(), 1u);
  EXPECT_EQ(evicted.front(), firstInserted);
  EXPECT_EQ(list.entries().size(), 20u);
  EXPECT_EQ(list.entries().front(), newest);
  EXPECT_EQ(list.entries()[1], twentieth);
  // After one eviction, the back is the second entry ever inserted.
  EXPECT_EQ(list.entries().back().id, insertedIds[1]);
}

// Expiry is inclusive: age >= retention expires. With retention 3600, age 3600 expires and age
// 3599.999 stays. An entry dated in the future (age -7200) stays, and zero retention expires even
// an entry aged 0.
TEST(TrayList, ExpiresAtExactlyTheRetentionAndNotBefore) {
  struct Case {
    const char* name;
    double retention;
    double age;
    bool expired;
  };
  const Case cases[] = {
      {"exactly one hour", 3600, 3600, true},
      {"one millisecond younger than an hour", 3600, 3600 - 0.001, false},
      {"exactly one day", 86400, 86400, true},
      {"one millisecond younger than a day", 86400, 86400 - 0.001, false},
      {"a week and a second", 604800, 604801, true},
      {"dated in the future", 3600, -7200, false},
      {"zero retention, made this instant", 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrayList list;
    list.setRetention(c.retention);
    const TrayEntry entry = entryAged(c.age);
    list.insert(entry);
    const std::vector<TrayEntry> expired = list.expire(kNow);
    EXPECT_EQ(expired.size(), c.expired ? 1u : 0u);
    EXPECT_EQ(list.entries().size(), c.expired ? 0u : 1u);
  }
}

// With one-hour retention, the 2 h and 3 day entries expire and come back in list order, twoHours
// first because it was inserted last. The 10-minute entry stays.
TEST(TrayList, ExpiryReturnsOldEntriesInListOrderAndKeepsTheRest) {
  TrayList list;
  list.setRetention(3600);
  const TrayEntry threeDays = entryAged(3 * 86400, "three-days");
  const TrayEntry tenMinutes = entryAged(600, "ten-minutes");
  const TrayEntry twoHours = entryAged(7200, "two-hours");
  list.insert(threeDays);
  list.insert(tenMinutes);
  list.insert(twoHours);  // list: twoHours, tenMinutes, threeDays

  const std::vector<TrayEntry> expired = list.expire(kNow);
  EXPECT_EQ(idsOf(expired), (std::vector<Uuid>{twoHours.id, threeDays.id}));
  EXPECT_EQ(idsOf(list.entries()), (std::vector<Uuid>{tenMinutes.id}));
  // expire removes what it returns, so a repeat at the same instant finds nothing.
  EXPECT_TRUE(list.expire(kNow).empty()) << "a second expiry finds nothing more";
}

TEST(TrayList, EmptyListHasNothingToExpireAndNoNextExpiry) {
  TrayList list;
  EXPECT_TRUE(list.expire(kNow).empty());
  EXPECT_FALSE(list.nextExpiry().has_value());
}

// nextExpiry is the earliest entry date plus the current retention. The 900 s-old entry gives kNow
// - 900 + 86400, and after setRetention(3600) the result follows the new retention: kNow - 900 +
// 3600.
TEST(TrayList, NextExpiryUsesTheEarliestDateAtTheCurrentRetention) {
  TrayList list;
  list.insert(entryAged(100));
  list.insert(entryAged(900));  // earliest date, inserted in the middle
  list.insert(entryAged(300));
  ASSERT_TRUE(list.nextExpiry().has_value());
  EXPECT_EQ(*list.nextExpiry(), kNow - Seconds(900) + Seconds(86400));

  list.setRetention(3600);
  EXPECT_EQ(*list.nextExpiry(), kNow - Seconds(900) + Seconds(3600));
}

TEST(TrayList, RemovesByIdKeepingTheOthersInOrder) {
  TrayList list;
  const TrayEntry a = entryAged(1, "a");
  const TrayEntry b = entryAged(2, "b");
  const TrayEntry c = entryAged(3, "c");
  list.insert(a);
  list.insert(b);
  list.insert(c);

  // Whole-list snapshot, so a removal that misses can be checked against it.
  const TrayList before = list;
  EXPECT_FALSE(list.remove(Uuid::random()).has_value());
  EXPECT_EQ(list, before) << "an unknown id changes nothing";

  // Removing the middle entry b returns it and leaves c (newest) then a.
  const std::optional<TrayEntry> removed = list.remove(b.id);
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(*removed, b);
  EXPECT_EQ(idsOf(list.entries()), (std::vector<Uuid>{c.id, a.id}));
  // A second removal of the same id finds nothing.
  EXPECT_FALSE(list.remove(b.id).has_value());
}

// List equality compares the retention and the entries in order; either one differing makes the
// lists unequal.
TEST(TrayList, EqualityCoversRetentionAndEntryOrder) {
  const TrayEntry a = entryAged(1, "a");
  const TrayEntry b = entryAged(2, "b");
  TrayList first;
  TrayList second;
  for (TrayList* list : {&first, &second}) {
    list->insert(a);
    list->insert(b);
  }
  EXPECT_EQ(first, second);

  first.setRetention(3600);
  second.setRetention(86400);
  EXPECT_NE(first, second) << "same entries, different retentions";

  TrayList reversed;
  reversed.setRetention(3600);
  reversed.insert(b);
  reversed.insert(a);
  EXPECT_NE(first, reversed) << "same entries in another order";
}

// base gets two details so that both a swap and a shorter list can be tried. Each lambda changes
// exactly one field.
TEST(TrayEntry, EqualOnlyWhenAllSevenFieldsAreEqual) {
  TrayEntry base = entryAged(60);
  base.details = {"2 pages", "metadata removed"};
  EXPECT_EQ(base, base);

  struct Change {
    const char* field;
    void (*apply)(TrayEntry&);
  };
  const Change changes[] = {
      {"id", [](TrayEntry& e) { e.id = Uuid::random(); }},
      {"original", [](TrayEntry& e) { e.original = "/tmp/other.png"; }},
      {"redacted", [](TrayEntry& e) { e.redacted = "/tmp/other (redacted).png"; }},
      {"summary", [](TrayEntry& e) { e.summary = "2 items redacted"; }},
      {"details order", [](TrayEntry& e) { std::swap(e.details[0], e.details[1]); }},
      {"details length", [](TrayEntry& e) { e.details.pop_back(); }},
      {"date by a microsecond", [](TrayEntry& e) { e.date += Seconds(1e-6); }},
      {"ownedByApp", [](TrayEntry& e) { e.ownedByApp = !e.ownedByApp; }},
  };
  // Each change is applied to a fresh copy of base, so only one field differs per check.
  for (const Change& change : changes) {
    TrayEntry changed = base;
    change.apply(changed);
    EXPECT_NE(changed, base) << change.field;
  }
}

// Only the three exact second counts map to a retention. Nearby values such as 7200 and 86401, as
// well as zero and negatives, give nullopt.
TEST(TrayRetention, AcceptsExactlyTheThreeRawValues) {
  struct Case {
    std::int64_t raw;
    std::optional<TrayRetention> expected;
  };
  const Case cases[] = {
      {3600, TrayRetention::oneHour}, {86400, TrayRetention::oneDay},
      {604800, TrayRetention::oneWeek}, {7200, std::nullopt},
      {0, std::nullopt}, {-3600, std::nullopt},
      {86401, std::nullopt}, {1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trayRetentionFromRawValue(c.raw), c.expected) << c.raw;
  }
}

TEST(TrayRetention, ListsCasesInOrderWithTheirIntervals) {
  const auto& all = allTrayRetentions();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], TrayRetention::oneHour);
  EXPECT_EQ(all[1], TrayRetention::oneDay);
  EXPECT_EQ(all[2], TrayRetention::oneWeek);
  EXPECT_EQ(rawValue(TrayRetention::oneDay), 86400);
  EXPECT_EQ(interval(TrayRetention::oneHour), 3600.0);
  EXPECT_EQ(interval(TrayRetention::oneWeek), 604800.0);
  // Converting each case to its raw value and back must return the same case.
  for (TrayRetention retention : all) {
    EXPECT_EQ(trayRetentionFromRawValue(rawValue(retention)), retention);
  }
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/review/BatchSelection.h"

#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

namespace velquin {
namespace {

using State = ReviewSelection::State;
using Category = DetectionCategory;
using ItemID = BatchSelection::ItemID;

// The range starts at id*10 and is four units long. For example, id 2 covers 20 to 24, so ranges
// in one file never overlap.
Finding finding(std::int64_t id, Category category) {
  return Finding{id, 0, Detection{category, Utf16Range{id * 10, id * 10 + 4}, u"data"}, {}};
}

// Reduces findings to their ids so that order and content can be compared with a plain vector.
std::vector<std::int64_t> idsOf(const std::vector<Finding>& findings) {
  std::vector<std::int64_t> ids;
  for (const Finding& f : findings) {
    ids.push_back(f.id);
  }
  return ids;
}

// File 0: e-mail, IBAN, IBAN. File 1: nothing. File 2: IBAN, phone, e-mail, IBAN.
BatchSelection threeFiles() {
  // Ids restart at 0 in every file, so a finding is only identified by its file index and id
  // together.
  return BatchSelection({{finding(0, Category::email), finding(1, Category::iban),
                          finding(2, Category::iban)},
                         {},
                         {finding(0, Category::iban), finding(1, Category::phone),
                          finding(2, Category::email), finding(3, Category::iban)}});
}

TEST(BatchSelection, BatchWithoutFindingsHasNoGroupsAndOneEmptyListPerFile) {
  const BatchSelection selection({{}, {}, {}});
  EXPECT_EQ(selection.files().size(), 3u);
  EXPECT_TRUE(selection.groups().empty());
  EXPECT_EQ(selection.findingCount(), 0);
  EXPECT_EQ(selection.selectedCount(), 0);
  // selectedFindings keeps one list per file, empty lists included, so three files give three
  // lists. With no files at all, it gives no lists.
  EXPECT_EQ(selection.selectedFindings(), (std::vector<std::vector<Finding>>(3)));
  EXPECT_EQ(selection.state(Category::iban), State::none);

  const BatchSelection noFiles({});
  EXPECT_TRUE(noFiles.selectedFindings().empty());
}

TEST(BatchSelection, FileWithoutFindingsKeepsItsPlace) {
  const BatchSelection selection = threeFiles();
  // 7 is the sum of 3, 0 and 4. The empty file keeps index 1, so file 2's findings are not shifted
  // down to it.
  EXPECT_EQ(selection.findingCount(), 7);
  EXPECT_EQ(selection.selectedCount(), 7);
  EXPECT_EQ(selection.selectedCount(0), 3);
  EXPECT_EQ(selection.selectedCount(1), 0);
  EXPECT_EQ(selection.selectedCount(2), 4);
  const auto chosen = selection.selectedFindings();
  ASSERT_EQ(chosen.size(), 3u);
  EXPECT_EQ(idsOf(chosen[0]), (std::vector<std::int64_t>{0, 1, 2}));
  EXPECT_TRUE(chosen[1].empty());
  EXPECT_EQ(idsOf(chosen[2]), (std::vector<std::int64_t>{0, 1, 2, 3}));
}

TEST(BatchSelection, GroupsRunInCategoryOrderWithFileZeroFirst) {
  // Groups run IBAN, e-mail, phone, even though file 0 starts with an e-mail. Within a group,
  // items go by file and then by finding. A group's id is its category.
  const std::vector<BatchSelection::Group> groups = threeFiles().groups();
  ASSERT_EQ(groups.size(), 3u);
  const Category expectedOrder[] = {Category::iban, Category::email, Category::phone};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    EXPECT_EQ(groups[i].category, expectedOrder[i]);
    EXPECT_EQ(groups[i].id(), expectedOrder[i]);
  }
  std::vector<ItemID> ibanItems;
  for (const BatchSelection::Item& item : groups[0].items) {
    ibanItems.push_back(item.id());
  }
  EXPECT_EQ(ibanItems, (std::vector<ItemID>{{0, 1}, {0, 2}, {2, 0}, {2, 3}}));
  // The e-mail group starts with file 0's finding 0, because file 0 comes before file 2.
  EXPECT_EQ(groups[1].items.front().finding, finding(0, Category::email));
}

TEST(BatchSelection, CategoryStateAcrossFilesIgnoresFilesWithoutIt) {
  // File A and B hold IBANs, file C holds only an e-mail address.
  const std::vector<std::vector<Finding>> findings{
      {finding(0, Category::iban), finding(1, Category::iban)},
      {finding(0, Category::iban)},
      {finding(0, Category::email)}};
  // Each case starts from a fresh selection, unticks the listed items by file and id, and reads
  // one category's batch state. Files without the category do not count: unticking C leaves IBANs
  // at all, and a category no file holds is none.
  struct Case {
    const char* name;
    std::vector<ItemID> untick;
    Category category;
    State expected;
  };
  const Case cases[] = {
      {"all selected everywhere", {}, Category::iban, State::all},
      {"A all, B none", {{1, 0}}, Category::iban, State::some},
      {"A some, B all", {{0, 1}}, Category::iban, State::some},
      {"A none, B none", {{0, 0}, {0, 1}, {1, 0}}, Category::iban, State::none},
      {"C unticked does not touch IBANs", {{2, 0}}, Category::iban, State::all},
      {"only C has e-mail, unticked", {{2, 0}}, Category::email, State::none},
      {"category no file has", {}, Category::secret, State::none},
  };
  for (const Case& c : cases) {
    BatchSelection selection(findings);
    for (const ItemID& item : c.untick) {
      selection.toggle(item);
    }
    EXPECT_EQ(selection.state(c.category), c.expected) << c.name;
  }
}

TEST(BatchSelection, CategoryToggleDecidesOnceFromTheBatchState) {
  BatchSelection selection = threeFiles();
  // Unticking both of file 2's IBANs makes the batch some while file 0 stays all. One toggle must
  // then select all four IBANs across both files.
  selection.toggle(ItemID{2, 0});
  selection.toggle(ItemID{2, 3});  // file 0: IBANs all selected; file 2: none
  ASSERT_EQ(selection.files()[0].state(Category::iban), State::all);
  ASSERT_EQ(selection.state(Category::iban), State::some);

  selection.toggle(Category::iban);
  EXPECT_EQ(selection.state(Category::iban), State::all);
  for (const ItemID item : {ItemID{0, 1}, ItemID{0, 2}, ItemID{2, 0}, ItemID{2, 3}}) {
    EXPECT_TRUE(selection.isSelected(item)) << item.file << "/" << item.finding;
  }

  selection.toggle(Category::iban);
  EXPECT_EQ(selection.state(Category::iban), State::none);
  EXPECT_EQ(selection.files()[0].state(Category::iban), State::none);
  EXPECT_EQ(selection.files()[2].state(Category::iban), State::none);
  // 3 is 7 findings minus the 4 IBANs. The e-mail and phone ticks survive the category toggle.
  EXPECT_EQ(selection.selectedCount(), 3) << "other categories keep their ticks";

  selection.toggle(Category::iban);
  EXPECT_EQ(selection.state(Category::iban), State::all) << "none becomes all";
}

TEST(BatchSelection, OutOfRangeFilesAndUnknownIdsChangeNothing) {
  BatchSelection selection = threeFiles();
  const BatchSelection before = selection;
  // {0,3} is past file 0's three findings and {1,0} falls in the empty file. Negative and large
  // file indexes point outside the batch. Each one must leave the selection equal to the copy
  // taken before.
  const ItemID ignored[] = {{0, 3}, {0, -1}, {1, 0}, {-1, 0}, {3, 0}, {1000, 1}};
  for (const ItemID& item : ignored) {
    selection.toggle(item);
    EXPECT_EQ(selection, before) << item.file << "/" << item.finding;
    EXPECT_FALSE(selection.isSelected(item));
  }
  for (std::int64_t file : {-1, 3, 1000}) {
    EXPECT_EQ(selection.selectedCount(file), 0) << file;
  }
}

TEST(BatchSelection, SelectedFindingsKeepEachFilesOrder) {
  BatchSelection selection = threeFiles();
  // Ticking goes 2/3 off, 2/1 off, 2/3 back on, then 0/0 off. That leaves 5 of 7 selected,
  // returned in each file's order rather than tick order.
  selection.toggle(ItemID{2, 3});
  selection.toggle(ItemID{2, 1});
  selection.toggle(ItemID{2, 3});
  selection.toggle(ItemID{0, 0});
  const auto chosen = selection.selectedFindings();
  EXPECT_EQ(idsOf(chosen[0]), (std::vector<std::int64_t>{1, 2}));
  EXPECT_TRUE(chosen[1].empty());
  EXPECT_EQ(idsOf(chosen[2]), (std::vector<std::int64_t>{0, 2, 3}));
  EXPECT_EQ(selection.selectedCount(), 5);
}

TEST(BatchSelection, ItemIdentityAndEquality) {
  EXPECT_EQ((ItemID{1, 2}), (ItemID{1, 2}));
  EXPECT_NE((ItemID{1, 2}), (ItemID{2, 1}));
  // The repeated {0,1} collapses, so hashing and equality both use file and finding together.
  std::unordered_set<ItemID> ids{{0, 0}, {0, 1}, {1, 0}, {0, 1}};
  EXPECT_EQ(ids.size(), 3u);

  const BatchSelection::Item item{2, finding(7, Category::phone)};
  EXPECT_EQ(item.id(), (ItemID{2, 7}));
  // The same finding in another file is a different item, because the file is part of an item's
  // identity.
  EXPECT_NE(item, (BatchSelection::Item{1, finding(7, Category::phone)}));

  BatchSelection changed = threeFiles();
  EXPECT_EQ(changed, threeFiles());
  changed.toggle(ItemID{0, 0});
  EXPECT_NE(changed, threeFiles());
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/review/ReviewSelection.h"

#include <gtest/gtest.h>

#include <vector>

namespace velquin {
namespace {

using State = ReviewSelection::State;
using Category = DetectionCategory;

// The range starts at id*10 and is five units long. For example, id 3 covers 30 to 35. Boxes are
// empty unless a test passes some, as the equality test does.
Finding finding(std::int64_t id, Category category, std::vector<NormalizedRect> boxes = {}) {
  return Finding{id, 0,
                 Detection{category, Utf16Range{id * 10, id * 10 + 5}, u"value"},
                 std::move(boxes)};
}

std::vector<std::int64_t> idsOf(const std::vector<Finding>& findings) {
  std::vector<std::int64_t> ids;
  for (const Finding& f : findings) {
    ids.push_back(f.id);
  }
  return ids;
}

// Findings 0..5 in file order: e-mail first, then IBANs and a phone number.
std::vector<Finding> mixedFindings() {
  // Categories are interleaved, so grouping has to reorder them: IBANs are 1, 3 and 5, e-mails 0
  // and 4, and the phone number 2.
  return {finding(0, Category::email), finding(1, Category::iban), finding(2, Category::phone),
          finding(3, Category::iban),  finding(4, Category::email), finding(5, Category::iban)};
}

TEST(ReviewSelection, StartsWithEveryFindingSelected) {
  const ReviewSelection selection(mixedFindings());
  EXPECT_EQ(selection.selectedCount(), 6);
  EXPECT_EQ(selection.selectedIDs(), (std::set<std::int64_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(selection.selectedFindings(), mixedFindings());
  // Id 6 is one past the last finding, so it is not selected.
  EXPECT_FALSE(selection.isSelected(6));

  // An empty list gives no groups, no count and no findings.
  const ReviewSelection empty(std::vector<Finding>{});
  EXPECT_EQ(empty.selectedCount(), 0);
  EXPECT_TRUE(empty.groups().empty());
  EXPECT_TRUE(empty.selectedFindings().empty());
}

TEST(ReviewSelection, GroupsFollowCategoryOrderNotFindingOrder) {
  const ReviewSelection selection(mixedFindings());
  const std::vector<ReviewSelection::Group> groups = selection.groups();
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].category, Category::iban);
  // Within a group, findings keep file order. The IBAN group comes first even though finding 0 is
  // an e-mail.
  EXPECT_EQ(idsOf(groups[0].findings), (std::vector<std::int64_t>{1, 3, 5}));
  EXPECT_EQ(groups[1].category, Category::email);
  EXPECT_EQ(idsOf(groups[1].findings), (std::vector<std::int64_t>{0, 4}));
  EXPECT_EQ(groups[2].category, Category::phone);
  EXPECT_EQ(groups[2].id(), Category::phone);
}

TEST(ReviewSelection, StateIsAllSomeOrNoneOfTheCategory) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> untick;
    Category category;
    State expected;
  };
  // Unticking findings of other categories leaves IBANs at all. A category the file lacks reads as
  // none, not all.
  const Case cases[] = {
      {"nothing unticked", {}, Category::iban, State::all},
      {"one of three IBANs unticked", {3}, Category::iban, State::some},
      {"all IBANs unticked", {1, 3, 5}, Category::iban, State::none},
      {"other categories unticked", {0, 2, 4}, Category::iban, State::all},
      {"category the file does not have", {}, Category::secret, State::none},
  };
  for (const Case& c : cases) {
    ReviewSelection selection(mixedFindings());
    for (std::int64_t id : c.untick) {
      selection.toggle(id);
    }
    EXPECT_EQ(selection.state(c.category), c.expected) << c.name;
  }
}

TEST(ReviewSelection, CategoryToggleClearsOnlyAFullySelectedCategory) {
  ReviewSelection selection(mixedFindings());
  // Toggling goes all to none, none to all, and some to all. This last case is set up by unticking
  // IBAN 5 below.
  selection.toggle(Category::iban);
  EXPECT_EQ(selection.state(Category::iban), State::none);
  EXPECT_EQ(selection.state(Category::email), State::all) << "other categories untouched";

  selection.toggle(Category::iban);
  EXPECT_EQ(selection.state(Category::iban), State::all) << "none becomes all";

  selection.toggle(std::int64_t{5});
  ASSERT_EQ(selection.state(Category::iban), State::some);
  selection.toggle(Category::iban);
  EXPECT_EQ(selection.state(Category::iban), State::all) << "some becomes all";

  // setSelected sets a category outright rather than flipping it. Clearing e-mail drops ids 0 and
  // 4, and setting it again restores all six.
  selection.setSelected(Category::email, false);
  EXPECT_EQ(idsOf(selection.selectedFindings()), (std::vector<std::int64_t>{1, 2, 3, 5}));
  selection.setSelected(Category::email, true);
  EXPECT_EQ(selection.selectedCount(), 6);
}

TEST(ReviewSelection, UnknownIdsNeverEnterTheSelection) {
  ReviewSelection selection(mixedFindings());
  // Finding 2 is unticked first, so `before` differs from a fresh selection. The checks then show
  // unknown ids neither tick it back nor change anything.
  selection.toggle(std::int64_t{2});
  const ReviewSelection before = selection;
  for (std::int64_t unknown : {-1, 6, 1000}) {
    selection.toggle(unknown);
    EXPECT_EQ(selection, before) << unknown;
    EXPECT_FALSE(selection.isSelected(unknown));
  }
  selection.setSelected(Category::secret, true);
  EXPECT_EQ(selection, before) << "a category without findings adds nothing";
}

TEST(ReviewSelection, SelectedFindingsKeepFileOrderWhateverTheTickOrder) {
  ReviewSelection selection(mixedFindings());
  // Ticking goes 3 off, 1 off, then 3 back on, leaving only 1 unticked. The result still comes
  // back in file order.
  selection.toggle(std::int64_t{3});
  selection.toggle(std::int64_t{1});
  selection.toggle(std::int64_t{3});
  EXPECT_EQ(idsOf(selection.selectedFindings()), (std::vector<std::int64_t>{0, 2, 3, 4, 5}));
  EXPECT_EQ(selection.selectedCount(), 5);
  EXPECT_FALSE(selection.isSelected(1));
  EXPECT_TRUE(selection.isSelected(3));
}

TEST(ReviewSelection, EqualityCoversEveryFindingFieldAndTheSelection) {
  const std::vector<Finding> boxed{finding(0, Category::iban, {{0.1, 0.2, 0.3, 0.4}})};
  std::vector<Finding> movedBox = boxed;
  // Moving one box's x by 0.01 makes the selections unequal, so equality compares boxes as well as
  // ids. Unticking a finding also makes them differ.
  movedBox[0].boxes[0].x = 0.11;
  EXPECT_EQ(ReviewSelection(boxed), ReviewSelection(boxed));
  EXPECT_NE(ReviewSelection(boxed), ReviewSelection(movedBox));

  ReviewSelection unticked(boxed);
  unticked.toggle(std::int64_t{0});
  EXPECT_NE(unticked, ReviewSelection(boxed));
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// Which findings of one file the user keeps ticked for redaction.
//
// Everything starts selected. The findings never change, only the selection, and
// the selection only ever holds ids of those findings: unknown ids are ignored.
// Categories are always walked in DetectionCategory declaration order, whatever
// order the findings came in, and selectedFindings() keeps the file's finding
// order whatever order things were ticked in. Two selections are equal when their
// findings (every field) and their selected ids are equal.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "library/detection/DetectionCategory.h"
#include "library/documents/Finding.h"

namespace velquin {

class ReviewSelection {
 public:
  // The tri-state of a checkbox over a set of findings: every, some or none selected.
  enum class State { all, some, none };

  // One category's findings, in the file's finding order; identified by category.
  struct Group {
    DetectionCategory category;
    std::vector<Finding> findings;

    DetectionCategory id() const { return category; }
    friend bool operator==(const Group&, const Group&) = default;
  };

  // Keeps `findings` (the file's finding order) and selects all of them.
  explicit ReviewSelection(std::vector<Finding> findings);

  const std::vector<Finding>& findings() const { return findings_; }
  const std::set<std::int64_t>& selectedIDs() const { return selectedIDs_; }

  // none when no finding of the category is selected (also when the file has none
  // of it), all when every one is, some otherwise.
  State state(DetectionCategory category) const;

  // Selects (or deselects) every finding of the category.
  void setSelected(DetectionCategory category, bool selected);

  // Flips one finding; an id that is not among the findings is ignored.
  void toggle(std::int64_t id);

  // Clears the category when it is fully selected, selects all of it otherwise.
  void toggle(DetectionCategory category);

  // One group per category that has findings, in category order.
  std::vector<Group> groups() const;

  // The selected findings in the file's finding order.
  std::vector<Finding> selectedFindings() const;

  std::int64_t selectedCount() const;
  bool isSelected(std::int64_t id) const;

  friend bool operator==(const ReviewSelection&, const ReviewSelection&) = default;

 private:
  std::vector<Finding> findings_;
  std::set<std::int64_t> selectedIDs_;
};

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/review/ReviewSelection.h"

#include <algorithm>
#include <utility>

namespace velquin {

// Starts with every finding selected. If two findings share an id, the set holds that id once, so
// selectedCount() counts distinct ids rather than findings.
ReviewSelection::ReviewSelection(std::vector<Finding> findings)
    : findings_(std::move(findings)) {
  for (const Finding& finding : findings_) {
    selectedIDs_.insert(finding.id);
  }
}

// One pass counts the category's findings and how many of them are selected. A category with no
// findings gives total 0 and selected 0, and so none.
ReviewSelection::State ReviewSelection::state(DetectionCategory category) const {
  std::int64_t total = 0;
  std::int64_t selected = 0;
  for (const Finding& finding : findings_) {
    if (finding.category() == category) {
      ++total;
      if (selectedIDs_.contains(finding.id)) {
        ++selected;
      }
    }
  }
  if (selected == 0) {
    return State::none;
  }
  // For example, 3 findings of the category with 2 selected give some, and 3 of 3 give all.
  return selected == total ? State::all : State::some;
}

void ReviewSelection::setSelected(DetectionCategory category, bool selected) {
  for (const Finding& finding : findings_) {
    if (finding.category() != category) {
      continue;
    }
    // Inserting an id already selected, or erasing one not selected, changes nothing, so repeating
    // a call leaves the same selection.
    if (selected) {
      selectedIDs_.insert(finding.id);
    } else {
      selectedIDs_.erase(finding.id);
    }
  }
}

void ReviewSelection::toggle(std::int64_t id) {
  // The linear search keeps the rule that selectedIDs_ holds only ids of the findings.
  const bool known = std::any_of(findings_.begin(), findings_.end(),
                                 [id](const Finding& finding) { return finding.id == id; });
  if (!known) {
    return;
  }
  // erase returns 0 when the id was not selected, so this one call deselects a selected id and
  // selects an unselected one.
  if (selectedIDs_.erase(id) == 0) {
    selectedIDs_.insert(id);
  }
}

void ReviewSelection::toggle(DetectionCategory category) {
  // A some or none state selects the whole category; only all clears it, so acting on a partly
  // ticked category fills it.
  setSelected(category, state(category) != State::all);
}

std::vector<ReviewSelection::Group> ReviewSelection::groups() const {
  std::vector<Group> groups;
  // Walking allDetectionCategories() instead of the findings gives category order. Each pass
  // copies the matching findings in file order.
  for (DetectionCategory category : allDetectionCategories()) {
    Group group{category, {}};
    for (const Finding& finding : findings_) {
      if (finding.category() == category) {
        group.findings.push_back(finding);
      }
    }
    // A category without findings gets no group.
    if (!group.findings.empty()) {
      groups.push_back(std::move(group));
    }
  }
  return groups;
}

std::vector<Finding> ReviewSelection::selectedFindings() const {
  std::vector<Finding> selected;
  for (const Finding& finding : findings_) {
    // Iterating findings_ rather than the id set keeps the file's order.
    if (selectedIDs_.contains(finding.id)) {
      selected.push_back(finding);
    }
  }
  return selected;
}

std::int64_t ReviewSelection::selectedCount() const {
  return static_cast<std::int64_t>(selectedIDs_.size());
}

bool ReviewSelection::isSelected(std::int64_t id) const {
  return selectedIDs_.contains(id);
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/review/BatchSelection.h"

#include <algorithm>
#include <utility>

namespace velquin {

// Files keep the order of the outer vector, and that position is the file index everywhere.
BatchSelection::BatchSelection(const std::vector<std::vector<Finding>>& findings) {
  files_.reserve(findings.size());
  for (const std::vector<Finding>& documentFindings : findings) {
    files_.emplace_back(documentFindings);
  }
}

const ReviewSelection* BatchSelection::file(std::int64_t index) const {
  // Negative indices are rejected before the cast, where they would wrap to huge values.
  if (index < 0 || static_cast<std::uint64_t>(index) >= files_.size()) {
    return nullptr;
  }
  return &files_[static_cast<std::size_t>(index)];
}

std::vector<BatchSelection::Group> BatchSelection::groups() const {
  std::vector<Group> groups;
  // Categories form the outer loop, so the groups come out in category order and the findings are
  // scanned once per category.
  for (DetectionCategory category : allDetectionCategories()) {
    Group group{category, {}};
    for (std::size_t index = 0; index < files_.size(); ++index) {
      for (const Finding& finding : files_[index].findings()) {
        if (finding.category() == category) {
          // Each item carries its file index with a copy of the finding, because finding ids
          // repeat across files.
          group.items.push_back({static_cast<std::int64_t>(index), finding});
        }
      }
    }
    if (!group.items.empty()) {
      groups.push_back(std::move(group));
    }
  }
  return groups;
}

std::int64_t BatchSelection::findingCount() const {
  std::int64_t count = 0;
  for (const ReviewSelection& selection : files_) {
    count += static_cast<std::int64_t>(selection.findings().size());
  }
  return count;
}

std::int64_t BatchSelection::selectedCount() const {
  std::int64_t count = 0;
  for (const ReviewSelection& selection : files_) {
    count += selection.selectedCount();
  }
  return count;
}

std::int64_t BatchSelection::selectedCount(std::int64_t index) const {
  const ReviewSelection* selection = file(index);
  return selection ? selection->selectedCount() : 0;
}

bool BatchSelection::isSelected(const ItemID& item) const {
  const ReviewSelection* selection = file(item.file);
  return selection && selection->isSelected(item.finding);
}

ReviewSelection::State BatchSelection::state(DetectionCategory category) const {
  bool anyTaking = false;
  bool allNone = true;
  bool allAll = true;
  for (const ReviewSelection& selection : files_) {
    // Files without the category are skipped so that they cannot spoil allAll. One file with all
    // selected and one without the category gives all; adding a file with none selected gives
    // some.
    const bool hasCategory = std::any_of(
        selection.findings().begin(), selection.findings().end(),
        [category](const Finding& finding) { return finding.category() == category; });
    if (!hasCategory) {
      continue;
    }
    anyTaking = true;
    const ReviewSelection::State fileState = selection.state(category);
    allNone = allNone && fileState == ReviewSelection::State::none;
    allAll = allAll && fileState == ReviewSelection::State::all;
  }
  // A category that no file has is reported as none.
  if (!anyTaking || allNone) {
    return ReviewSelection::State::none;
  }
  return allAll ? ReviewSelection::State::all : ReviewSelection::State::some;
}

void BatchSelection::toggle(DetectionCategory category) {
  // From some or none, every file is fully selected; from all, every file is cleared.
  const bool select = state(category) != ReviewSelection::State::all;
  for (ReviewSelection& selection : files_) {
    selection.setSelected(category, select);
  }
}

void BatchSelection::toggle(const ItemID& item) {
  if (file(item.file) != nullptr) {
    // file() confirmed the index, so this mutable access stays in range.
    files_[static_cast<std::size_t>(item.file)].toggle(item.finding);
  }
}

std::vector<std::vector<Finding>> BatchSelection::selectedFindings() const {
  std::vector<std::vector<Finding>> selected;
  selected.reserve(files_.size());
  for (const ReviewSelection& selection : files_) {
    // Each file gets an entry, even an empty one, so the positions still match the file indices.
    selected.push_back(selection.selectedFindings());
  }
  return selected;
}

}  // namespace velquin

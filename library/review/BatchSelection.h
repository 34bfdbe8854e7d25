// SPDX-License-Identifier: GPL-3.0-or-later
// Which findings of every file of a batch the user keeps ticked for redaction.
//
// One ReviewSelection per document, in document order; the index into files() is
// the file index used everywhere in the review, and the file count never changes.
// A category's state across files considers only the files that have findings of
// it. Toggling a category decides from the state before any change: a fully
// selected category is cleared everywhere, any other becomes fully selected
// everywhere. Out-of-range file indices and unknown finding ids are ignored.
// Two batches are equal when their files are equal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "library/detection/Detection.h"
#include "library/detection/DetectionCategory.h"
#include "library/documents/Finding.h"
#include "library/review/ReviewSelection.h"

namespace velquin {

class BatchSelection {
 public:
  // One finding of the batch: finding ids only run within one document.
  struct ItemID {
    std::int64_t file = 0;
    std::int64_t finding = 0;

    friend bool operator==(const ItemID&, const ItemID&) = default;
  };

  struct Item {
    std::int64_t file = 0;
    Finding finding;

    ItemID id() const { return {file, finding.id}; }
    friend bool operator==(const Item&, const Item&) = default;
  };

  // One category row: that category's findings across all files, file 0's first.
  struct Group {
    DetectionCategory category;
    std::vector<Item> items;

    DetectionCategory id() const { return category; }
    friend bool operator==(const Group&, const Group&) = default;
  };

  // One list of findings per document, each in its document's finding order; an
  // empty list still gives a file.
  explicit BatchSelection(const std::vector<std::vector<Finding>>& findings);

  const std::vector<ReviewSelection>& files() const { return files_; }

  // One group per category with findings in any file, in category order.
  std::vector<Group> groups() const;

  std::int64_t findingCount() const;
  std::int64_t selectedCount() const;
  // 0 for an index outside the files.
  std::int64_t selectedCount(std::int64_t file) const;
  // false for a file index outside the files.
  bool isSelected(const ItemID& item) const;

  ReviewSelection::State state(DetectionCategory category) const;

  void toggle(DetectionCategory category);
  void toggle(const ItemID& item);

  // One list per file, in file order, of its selected findings in its finding
  // order; empty where nothing is selected.
  std::vector<std::vector<Finding>> selectedFindings() const;

  friend bool operator==(const BatchSelection&, const BatchSelection&) = default;

 private:
  const ReviewSelection* file(std::int64_t index) const;

  std::vector<ReviewSelection> files_;
};

}  // namespace velquin

// Hashes the file index, then the finding id.
template <>
struct std::hash<velquin::BatchSelection::ItemID> {
  std::size_t operator()(const velquin::BatchSelection::ItemID& item) const noexcept {
    std::size_t seed = std::hash<std::int64_t>{}(item.file);
    velquin::hashCombine(seed, std::hash<std::int64_t>{}(item.finding));
    return seed;
  }
};

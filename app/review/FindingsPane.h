// SPDX-License-Identifier: GPL-3.0-or-later
// The right-hand pane of the review: findings grouped by category.
//
// One CategoryRow per group of the selection, each followed, while its category is
// open, by one FindingRow per item, in a top-aligned scroll area (vertical bar as
// needed) on white at 6 % with radius-8 corners. A category row toggles its
// category, its disclosure opens or closes it; a finding row toggles its finding
// and brings its file and page on show. An open category takes the height of all
// its rows at once, but finding rows exist only for the part of the list in view
// (and a few rows either side): they are made as they scroll into view and deleted
// (later, so no row is destroyed while it emits a click) once well out of it, so
// a category of ten thousand findings opens and ticks as fast as one of ten.
// findingRow() is the row of an item while it exists. Rows are updated in place,
// keyed by category and item. Without any finding the pane shows a shield,
// "Nothing sensitive found" and a hint.
#pragma once

#include <QWidget>

#include <map>
#include <utility>
#include <vector>

#include "library/detection/DetectionCategory.h"
#include "library/review/BatchSelection.h"

class QScrollArea;
class QVBoxLayout;

namespace velquin {

class CategoryRow;
class FindingBlock;
class FindingRow;
class ReviewModel;

class FindingsPane : public QWidget {
 public:
  static constexpr int kWidth = 260;

  FindingsPane(ReviewModel& model, QWidget* parent = nullptr);

  QScrollArea* scrollArea() const { return scroll_; }
  CategoryRow* categoryRow(DetectionCategory category) const;
  FindingRow* findingRow(std::int64_t file, std::int64_t finding) const;
  std::size_t findingRowCount() const { return findingRows_.size(); }
  bool showsEmptyState() const { return empty_ != nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class FindingBlock;

  void buildEmptyState();
  void buildList();
  void updateSelection();
  void updateExpanded();
  // Makes the rows that are in view, and drops those well out of it.
  void fillView();
  FindingRow* makeRow(const BatchSelection::Item& item, QWidget* parent);
  void forgetRow(const BatchSelection::Item& item);

  ReviewModel& model_;
  QWidget* empty_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  std::vector<BatchSelection::Group> groups_;
  std::map<DetectionCategory, CategoryRow*> categoryRows_;
  std::map<DetectionCategory, FindingBlock*> blocks_;
  std::map<std::pair<std::int64_t, std::int64_t>, FindingRow*> findingRows_;
};

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// The two kinds of row of the findings list. Both are buttons that paint their own
// Checkbox; the checkbox is no accessible child.
//
// CategoryRow: checkbox (15 px) in the category's state over all files, "Title (N)"
// in 13 px medium white, and at its right edge a 22 x 22 disclosure button whose
// chevron points up while the category is open. Its accessible name is
// "Title, N"; the disclosure's is "Hide items" or "Show items".
//
// FindingRow: indented 28 px; checkbox (13 px), the matched text on one line in
// the fixed font at 11.5 px, white at 85 %, shortened in the middle, and the
// location label (10.5 px, white at 45 %, at most 70 px, right-aligned) when there
// is one. It is checkable, checked while its finding is chosen.
//
// Rows are updated in place by setState / setSelected.
#pragma once

#include <QAbstractButton>

#include <optional>

#include "library/detection/DetectionCategory.h"
#include "library/review/BatchSelection.h"
#include "library/review/ReviewSelection.h"

namespace velquin {

class GlyphButton;

class CategoryRow : public QAbstractButton {
 public:
  CategoryRow(DetectionCategory category, std::size_t count, QWidget* parent = nullptr);

  DetectionCategory category() const { return category_; }
  ReviewSelection::State state() const { return state_; }
  void setState(ReviewSelection::State state);
  void setExpanded(bool expanded);
  GlyphButton* disclosure() const { return disclosure_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  DetectionCategory category_;
  std::size_t count_;
  ReviewSelection::State state_ = ReviewSelection::State::all;
  GlyphButton* disclosure_;
};

class FindingRow : public QAbstractButton {
 public:
  FindingRow(BatchSelection::Item item, std::optional<QString> location, QWidget* parent = nullptr);

  const BatchSelection::Item& item() const { return item_; }
  void setSelected(bool selected);

  // The height of every finding row.
  static int rowHeight();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BatchSelection::Item item_;
  QString value_;
  std::optional<QString> location_;
};

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/review/FindingsPane.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "app/review/FindingRows.h"
#include "app/review/ReviewModel.h"
#include "app/review/ReviewTexts.h"
#include "app/theme/GlyphButton.h"
#include "app/theme/Glyphs.h"
#include "app/theme/StockStyle.h"
#include "app/theme/Theme.h"

namespace velquin {

namespace {

class ShieldSymbol : public QWidget {
 public:
  explicit ShieldSymbol(QWidget* parent) : QWidget(parent) {
    // The object name lets the shield be found by name among the pane's children.
    setObjectName(QStringLiteral("emptyShield"));
    setFixedSize(26, 26);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintGlyph(painter, Glyph::shieldCheck, QRectF(rect()), white(0.6));
  }
};

QLabel* centredLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Plain text keeps the label from reading its text as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignHCenter);
  label->setWordWrap(true);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}

// Used both as the layout's spacing and inside FindingBlock's pitch, so finding rows sit as far
// apart as category rows.
constexpr int kRowSpacing = 2;
// Rows made beyond each edge of the view, so a short scroll shows rows at once.
constexpr int kRowsBeyondView = 8;

}  // namespace

// The finding rows of one open category: as tall as all of them, holding only the
// rows in view.
class FindingBlock : public QWidget {
 public:
  FindingBlock(FindingsPane& pane, const std::vector<BatchSelection::Item>& items, QWidget* parent)
      : QWidget(parent), pane_(pane), items_(items), pitch_(FindingRow::rowHeight() + kRowSpacing) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The last row has no gap after it: for example, 3 rows 22 px high with spacing 2 give 3 × 24
    // − 2 = 70 px. items_ refers to the pane's groups_, which must stay unchanged while the block
    // lives.
    setFixedHeight(static_cast<int>(items_.size()) * pitch_ - kRowSpacing);
  }
  // Makes the rows that meet the band from `top` to `bottom` (this widget's
  // coordinates), with kRowsBeyondView either side, and drops the others.
  void fill(int top, int bottom) {
    const int count = static_cast<int>(items_.size());
    // Integer division turns pixel offsets into row indices. For example, with a pitch of 24 and a
    // band from 240 to 600, rows 2 to 33 are kept, limited by the count. A band far below the
    // block gives first > last, and every row is dropped.
    const int first = std::max(0, top / pitch_ - kRowsBeyondView);
    const int last = std::min(count - 1, bottom / pitch_ + kRowsBeyondView);
    // First pass: drops rows outside the range. erase returns the next iterator, so the loop stays
    // valid.
    for (auto it = rows_.begin(); it != rows_.end();) {
      if (it->first >= first && it->first <= last) {
        ++it;
        continue;
      }
      drop(it->first, it->second);
      it = rows_.erase(it);
    }
    for (int index = first; index <= last; ++index) {
      // Rows already made are kept as they are, so scrolling only creates the rows newly in range.
      if (rows_.count(index) != 0) continue;
      FindingRow* row = pane_.makeRow(items_[static_cast<std::size_t>(index)], this);
      // Rows are placed by hand at index × pitch and not through a layout, which is what lets the
      // block hold gaps for rows that do not exist.
      row->setGeometry(0, index * pitch_, width(), FindingRow::rowHeight());
      row->show();
      rows_[index] = row;
    }
  }

  void dropAll() {
    for (auto& [index, row] : rows_) drop(index, row);
    rows_.clear();
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    // Keeps the made rows as wide as the block when the pane changes width.
    for (auto& [index, row] : rows_) row->setGeometry(0, index * pitch_, width(), FindingRow::rowHeight());
  }

 private:
  void drop(int index, FindingRow* row) {
    // The pane forgets the row first, so findingRow() and updateSelection never reach a row that
    // is waiting for deletion. Hiding it makes it vanish now.
    pane_.forgetRow(items_[static_cast<std::size_t>(index)]);
    row->hide();
    row->deleteLater();
  }

  FindingsPane& pane_;
  const std::vector<BatchSelection::Item>& items_;
  int pitch_;
  std::map<int, FindingRow*> rows_;
};

FindingsPane::FindingsPane(ReviewModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setFixedWidth(kWidth);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The empty state returns before connecting, so only a pane with a list follows the model's
  // signals.
  if (model_.selection().groups().empty()) {
    buildEmptyState();
    return;
  }
  buildList();
  connect(&model_, &ReviewModel::selectionChanged, this, &FindingsPane::updateSelection);
  connect(&model_, &ReviewModel::expandedChanged, this, &FindingsPane::updateExpanded);
}

void FindingsPane::buildEmptyState() {
  empty_ = new QWidget(this);
  auto* column = new QVBoxLayout(empty_);
  column->setSpacing(8);
  column->addStretch();
  column->addWidget(new ShieldSymbol(empty_), 0, Qt::AlignHCenter);
  column->addWidget(centredLabel(ReviewTexts::emptyTitle(), designFont(13, QFont::DemiBold), Qt::white, empty_));
  column->addWidget(centredLabel(ReviewTexts::emptyHint(), designFont(11), white(0.55), empty_));
  column->addStretch();
  layout()->addWidget(empty_);
}

void FindingsPane::buildList() {
  // The groups are copied once; blocks keep references to their items, so this vector must not be
  // reassigned while any block exists.
  groups_ = model_.selection().groups();
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  // The viewport and content are left unfilled so the pane's rounded background shows through.
  scroll_->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget(scroll_);
  content->setAutoFillBackground(false);
  rows_ = new QVBoxLayout(content);
  rows_->setContentsMargins(6, 6, 6, 6);
  rows_->setSpacing(kRowSpacing);
  for (const BatchSelection::Group& group : groups_) {
    auto* row = new CategoryRow(group.category, group.items.size(), content);
    const DetectionCategory category = group.category;
    // The category is captured by value, because the loop's group reference would not outlive the
    // loop.
    connect(row, &QAbstractButton::clicked, this, [this, category] { model_.toggleCategory(category); });
    connect(row->disclosure(), &QAbstractButton::clicked, this,
            [this, category] { model_.toggleExpanded(category); });
    categoryRows_[category] = row;
  }
  scroll_->setWidget(content);
  content->setAutoFillBackground(false);  // setWidget turns it on
  useStockStyle(*scroll_);
  layout()->addWidget(scroll_);
  // Scrolling makes and drops finding rows.
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &FindingsPane::fillView);
  // A resize of the viewport changes the visible band, and a resize of the content moves the
  // blocks; eventFilter refills for both.
  scroll_->viewport()->installEventFilter(this);
  content->installEventFilter(this);
  // Sets every category's checkbox, then lays out the open categories and makes their first
  // visible rows.
  updateSelection();
  updateExpanded();
}

CategoryRow* FindingsPane::categoryRow(DetectionCategory category) const {
  auto found = categoryRows_.find(category);
  return found == categoryRows_.end() ? nullptr : found->second;
}

FindingRow* FindingsPane::findingRow(std::int64_t file, std::int64_t finding) const {
  auto found = findingRows_.find({file, finding});
  return found == findingRows_.end() ? nullptr : found->second;
}

void FindingsPane::updateSelection() {
  const BatchSelection& selection = model_.selection();
  // Only finding rows that exist now are updated; rows made later read the selection in makeRow.
  for (auto& [category, row] : categoryRows_) row->setState(selection.state(category));
  for (auto& [key, row] : findingRows_) row->setSelected(selection.isSelected({key.first, key.second}));
}

void FindingsPane::updateExpanded() {
  const auto& expanded = model_.expanded();
  while (rows_->count() > 0) delete rows_->takeAt(0);
  for (const BatchSelection::Group& group : groups_) {
    // at() cannot miss, because buildList made a row for every group.
    CategoryRow* categoryRow = categoryRows_.at(group.category);
    const bool open = expanded.count(group.category) != 0;
    categoryRow->setExpanded(open);
    rows_->addWidget(categoryRow);
    auto block = blocks_.find(group.category);
    // Closing a category deletes its block and all its rows, so reopening it starts from scratch.
    if (!open) {
      if (block != blocks_.end()) {
        block->second->hide();
        block->second->dropAll();
        block->second->deleteLater();
        blocks_.erase(block);
      }
      continue;
    }
    // An open category's existing block is reused, so its rows are not rebuilt each time the list
    // is laid out.
    if (block == blocks_.end()) {
      block = blocks_.emplace(group.category, new FindingBlock(*this, group.items, rows_->parentWidget())).first;
    }
    block->second->show();
    rows_->addWidget(block->second);
  }
  // The stretch keeps a short list at the top.
  rows_->addStretch();
  fillView();
}

void FindingsPane::fillView() {
  if (scroll_ == nullptr || blocks_.empty()) return;
  // activate applies the layout now, so block positions are up to date before they are mapped, for
  // example just after updateExpanded.
  rows_->activate();
  QWidget* viewport = scroll_->viewport();
  for (auto& [category, block] : blocks_) {
    // The viewport's top in the block's coordinates is negative while the block starts below it: a
    // block at content y 300 with the scroll at 100 gets top = −200.
    const int top = block->mapFrom(viewport, QPoint(0, 0)).y();
    block->fill(top, top + viewport->height());
  }
}

FindingRow* FindingsPane::makeRow(const BatchSelection::Item& item, QWidget* parent) {
  auto* row = new FindingRow(item, model_.locationLabel(item), parent);
  // The item is captured by value. A click toggles the finding and then moves the view to its file
  // and page.
  connect(row, &QAbstractButton::clicked, this, [this, item] {
    model_.toggleItem(static_cast<int>(item.file), item.finding.id);
    model_.jumpToItem(item);
  });
  // A row can be made long after the selection changed, so it takes the current state here.
  row->setSelected(model_.selection().isSelected(item.id()));
  // Registering the row lets updateSelection and findingRow() reach it until drop() calls
  // forgetRow.
  findingRows_[{item.file, item.finding.id}] = row;
  return row;
}

void FindingsPane::forgetRow(const BatchSelection::Item& item) { findingRows_.erase({item.file, item.finding.id}); }

void FindingsPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The viewport has its real height once shown, so the rows in view can be made.
  fillView();
}

bool FindingsPane::eventFilter(QObject* watched, QEvent* event) {
  if (scroll_ != nullptr && (watched == scroll_->viewport() || watched == scroll_->widget()) &&
      event->type() == QEvent::Resize) {
    fillView();
  }
  // The event is only watched, never consumed.
  return QWidget::eventFilter(watched, event);
}

void FindingsPane::paintEvent(QPaintEvent*) {
  // The empty state draws no background.
  if (empty_ != nullptr) return;
  QPainter painter(this);
  fillRoundedRect(painter, QRectF(rect()), 8, white(0.06));
}

}  // namespace velquin

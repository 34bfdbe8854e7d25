// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/review/FindingsPane.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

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
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignHCenter);
  label->setWordWrap(true);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}

}  // namespace

FindingsPane::FindingsPane(ReviewModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setFixedWidth(kWidth);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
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
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  scroll_->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget(scroll_);
  content->setAutoFillBackground(false);
  rows_ = new QVBoxLayout(content);
  rows_->setContentsMargins(6, 6, 6, 6);
  rows_->setSpacing(2);
  for (const BatchSelection::Group& group : model_.selection().groups()) {
    auto* row = new CategoryRow(group.category, group.items.size(), content);
    const DetectionCategory category = group.category;
    connect(row, &QAbstractButton::clicked, this, [this, category] { model_.toggleCategory(category); });
    connect(row->disclosure(), &QAbstractButton::clicked, this,
            [this, category] { model_.toggleExpanded(category); });
    categoryRows_[category] = row;
  }
  scroll_->setWidget(content);
  content->setAutoFillBackground(false);  // setWidget turns it on
  useStockStyle(*scroll_);
  layout()->addWidget(scroll_);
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
  for (auto& [category, row] : categoryRows_) row->setState(selection.state(category));
  for (auto& [key, row] : findingRows_) row->setSelected(selection.isSelected({key.first, key.second}));
}

void FindingsPane::updateExpanded() {
  const BatchSelection& selection = model_.selection();
  const auto& expanded = model_.expanded();
  std::map<std::pair<std::int64_t, std::int64_t>, FindingRow*> kept;
  while (rows_->count() > 0) delete rows_->takeAt(0);
  for (const BatchSelection::Group& group : selection.groups()) {
    CategoryRow* categoryRow = categoryRows_.at(group.category);
    const bool open = expanded.count(group.category) != 0;
    categoryRow->setExpanded(open);
    rows_->addWidget(categoryRow);
    if (!open) continue;
    for (const BatchSelection::Item& item : group.items) {
      const std::pair key{item.file, item.finding.id};
      FindingRow* row = findingRow(item.file, item.finding.id);
      if (row == nullptr) {
        row = new FindingRow(item, model_.locationLabel(item), rows_->parentWidget());
        connect(row, &QAbstractButton::clicked, this, [this, item] {
          model_.toggleItem(static_cast<int>(item.file), item.finding.id);
          model_.jumpToItem(item);
        });
      }
      row->setSelected(selection.isSelected(item.id()));
      row->show();
      rows_->addWidget(row);
      kept[key] = row;
    }
  }
  rows_->addStretch();
  for (auto& [key, row] : findingRows_) {
    if (kept.count(key) == 0) {
      row->hide();
      row->deleteLater();
    }
  }
  findingRows_ = std::move(kept);
}

void FindingsPane::paintEvent(QPaintEvent*) {
  if (empty_ != nullptr) return;
  QPainter painter(this);
  fillRoundedRect(painter, QRectF(rect()), 8, white(0.06));
}

}  // namespace velquin

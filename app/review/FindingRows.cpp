// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/review/FindingRows.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "app/review/ReviewTexts.h"
#include "app/theme/Checkbox.h"
#include "app/theme/GlyphButton.h"
#include "app/theme/Theme.h"

namespace velquin {

namespace {
constexpr int kDisclosureSide = 22;
constexpr qreal kCategoryBox = 15;
constexpr qreal kFindingBox = 13;
constexpr qreal kLocationWidth = 70;

QFont categoryFont() { return designFont(13, QFont::Medium); }
QFont valueFont() { return designMonospaceFont(11.5); }
QFont locationFont() { return designFont(10.5); }
}  // namespace

// The disclosure button is made with this row as its parent, so the row owns it and it is drawn
// over the row's own painting.
CategoryRow::CategoryRow(DetectionCategory category, std::size_t count, QWidget* parent)
    : QAbstractButton(parent),
      category_(category),
      count_(count),
      disclosure_(new GlyphButton(Glyph::chevronDown, 11, white(0.6), this)) {
  setCheckable(true);
  // The row starts checked to agree with state_, which starts as all.
  setChecked(true);
  setFocusPolicy(Qt::NoFocus);
  setText(ReviewTexts::categoryRowText(category, count));
  setAccessibleName(ReviewTexts::categoryAccessibleName(category, count));
  disclosure_->setFixedSize(kDisclosureSide, kDisclosureSide);
  disclosure_->setAccessibleName(ReviewTexts::disclosureAccessibleName(false));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CategoryRow::setState(ReviewSelection::State state) {
  // The button counts as checked only for all, so a partial category clicks like an unchecked one.
  // Its painted checkbox still shows state_, which keeps the partial mark.
  setChecked(state == ReviewSelection::State::all);
  if (state_ == state) return;
  state_ = state;
  update();
}

void CategoryRow::setExpanded(bool expanded) {
  // A rotation of 180 turns the down chevron up while the category is open.
  disclosure_->setRotation(expanded ? 180 : 0);
  disclosure_->setAccessibleName(ReviewTexts::disclosureAccessibleName(expanded));
}

QSize CategoryRow::sizeHint() const {
  // The line is as tall as the tallest of the 15 px checkbox, the font and the 22 px disclosure,
  // so it is never under 22, and the row adds 10. The 200 px width is only a hint, because the
  // policy expands.
  const qreal line = std::max<qreal>({kCategoryBox, QFontMetricsF(categoryFont()).height(), kDisclosureSide});
  return {200, static_cast<int>(std::ceil(line)) + 10};
}

void CategoryRow::resizeEvent(QResizeEvent*) {
  // Keeps the disclosure 6 px from the right edge and centred vertically; integer division can
  // leave it half a pixel high.
  disclosure_->move(width() - 6 - kDisclosureSide, (height() - kDisclosureSide) / 2);
}

void CategoryRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal middle = height() / 2.0;
  Checkbox::paint(painter, QPointF(6, middle - kCategoryBox / 2), kCategoryBox, state_);
  painter.setFont(categoryFont());
  painter.setPen(Qt::white);
  const qreal left = 6 + kCategoryBox + 8;
  const qreal right = width() - 6 - kDisclosureSide - 8;
  // The title runs from x = 29 (6 + 15 + 8) to 36 px before the right edge, and is elided at its
  // end to fit; a row 248 px wide leaves 183 px.
  const QString shown = QFontMetricsF(categoryFont()).elidedText(text(), Qt::ElideRight, right - left);
  painter.drawText(QRectF(left, 0, right - left, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   shown);
}

FindingRow::FindingRow(BatchSelection::Item item, std::optional<QString> location, QWidget* parent)
    : QAbstractButton(parent),
      item_(std::move(item)),
      value_(ReviewTexts::oneLineValue(item_.finding)),
      location_(std::move(location)) {
  setCheckable(true);
  setChecked(true);
  setFocusPolicy(Qt::NoFocus);
  // The location, when present, follows the value after a comma, so a screen reader hears both.
  setAccessibleName(location_ ? value_ + QStringLiteral(", ") + *location_ : value_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FindingRow::setSelected(bool selected) {
  // Setting the state it already has does nothing, so refreshing every row repaints only the rows
  // that changed.
  if (isChecked() == selected) return;
  setChecked(selected);
  update();
}

int FindingRow::rowHeight() {
  const qreal line = std::max<qreal>({kFindingBox, QFontMetricsF(valueFont()).height(),
                                      QFontMetricsF(locationFont()).height()});
  // Static, so FindingBlock can work out row positions before any row exists; it is the tallest of
  // the checkbox and both fonts, plus 6.
  return static_cast<int>(std::ceil(line)) + 6;
}

QSize FindingRow::sizeHint() const { return {200, rowHeight()}; }

void FindingRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal middle = height() / 2.0;
  qreal left = 28;
  Checkbox::paint(painter, QPointF(left, middle - kFindingBox / 2), kFindingBox,
                  isChecked() ? ReviewSelection::State::all : ReviewSelection::State::none);
  left += kFindingBox + 8;
  qreal right = width() - 6;
  if (location_) {
    const QFontMetricsF metrics(locationFont());
    // The location takes its natural width, capped at 70 px, and is shortened in the middle when
    // longer.
    const qreal locationWidth = std::min(kLocationWidth, metrics.horizontalAdvance(*location_));
    painter.setFont(locationFont());
    painter.setPen(white(0.45));
    painter.drawText(QRectF(right - locationWidth, 0, locationWidth, height()),
                     Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine,
                     metrics.elidedText(*location_, Qt::ElideMiddle, locationWidth));
    // The value's area ends 8 px before the location.
    right -= locationWidth + 8;
  }
  painter.setFont(valueFont());
  painter.setPen(white(0.85));
  // Clamps to zero so a row too narrow for the location gets an empty value area and never a
  // negative width.
  const QString shown = QFontMetricsF(valueFont()).elidedText(value_, Qt::ElideMiddle, std::max<qreal>(0, right - left));
  painter.drawText(QRectF(left, 0, std::max<qreal>(0, right - left), height()),
                   Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/review/FindingBox.h"

#include <QPainter>
#include <QPainterPath>

#include "app/review/ReviewTexts.h"
#include "app/theme/Theme.h"

namespace velquin {

namespace {
// The inset of half this width in paintEvent keeps the whole stroke inside the widget.
constexpr qreal kBorder = 1.5;
}

QRectF boxFrame(const NormalizedRect& rect, qreal width, qreal height) {
  const PageRect scaled = rect.scaled(width, height);
  // For example, a normalised rectangle (0.1, 0.2, 0.3, 0.05) on a 400 x 300 picture scales to 40,
  // 60, 120 x 15, and the growth makes it 38, 58.5, 124 x 18.
  return QRectF(scaled.x, scaled.y, scaled.width, scaled.height).adjusted(-2, -1.5, 2, 1.5);
}

FindingBox::FindingBox(const Finding& finding, NormalizedRect rect, QWidget* parent)
    : QAbstractButton(parent), finding_(finding), rect_(rect) {
  setCheckable(true);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(ReviewTexts::boxAccessibleName(finding));
}

bool FindingBox::hitButton(const QPoint& position) const { return QWidget::rect().contains(position); }

void FindingBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF shape = QRectF(QWidget::rect()).adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2);
  QPainterPath path;
  // The path sits half a border inside the edge, so its radius shrinks by the same half to keep
  // the outer corner at radius 2.
  path.addRoundedRect(shape, 2 - kBorder / 2, 2 - kBorder / 2);
  QPen pen(Qt::gray, kBorder, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  if (isChecked()) {
    QColor fill = accentColor();
    fill.setAlphaF(0.45f);
    painter.fillPath(path, fill);
    pen.setColor(accentColor());
  } else {
    // Qt gives dash lengths in units of the pen width, so dividing by 1.5 gives 3 px on and 2 px
    // off.
    pen.setDashPattern({3.0 / kBorder, 2.0 / kBorder});
  }
  painter.setPen(pen);
  painter.drawPath(path);
}

}  // namespace velquin

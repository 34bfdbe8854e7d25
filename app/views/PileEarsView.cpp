// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/PileEarsView.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

#include "app/core/Pile.h"
#include "app/core/ShellTexts.h"
#include "app/theme/Glyphs.h"
#include "app/theme/Theme.h"
#include "app/views/Ears.h"

namespace velquin {
namespace {

QFont badgeFont() { return designFont(11, QFont::Bold); }

// Width of the widest digit '0' to '9' in these metrics. It serves as a fixed cell per digit, so
// changing digits never shifts the others.
qreal digitCell(const QFontMetricsF& metrics) {
  qreal widest = 0;
  for (char digit = '0'; digit <= '9'; ++digit) {
    widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
  }
  return widest;
}

// `number` with each digit centred in its own cell, centred on `centre`.
void paintDigits(QPainter& painter, const QString& number, QPointF centre, const QFontMetricsF& metrics) {
  const qreal cell = digitCell(metrics);
  // The whole number spans cell × digit count and is centred on `centre`. With a cell of 7, "12"
  // is 14 wide and starts 7 left of the centre.
  const qreal left = centre.x() - cell * number.size() / 2;
  for (int i = 0; i < number.size(); ++i) {
    // Each cell is one font height tall and vertically centred on `centre`.
    const QRectF box(left + i * cell, centre.y() - metrics.height() / 2, cell, metrics.height());
    painter.drawText(box, Qt::AlignCenter, number.mid(i, 1));
  }
}

}  // namespace

PileEarsView::PileEarsView(const Pile& pile, qreal zoneHeight, QWidget* parent)
    : QWidget(parent), pile_(pile), zoneHeight_(zoneHeight), roll_(SpringCurve(0.3, 0.6), *this) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // The first number shows at once without rolling.
  roll_.setNumber(QString::number(pile_.items().size()));
  setAccessibleName(ShellTexts::pileEarsAccessibilityLabel(pile_.title()));
  // A change of items updates the count and the title; a change of thumbnails only needs a
  // repaint.
  connect(&pile_, &Pile::itemsChanged, this, &PileEarsView::follow);
  connect(&pile_, &Pile::thumbnailsChanged, this, qOverload<>(&QWidget::update));
}

// Refreshes the accessible name and hands the new count to the roll, which rolls only if the
// number differs.
void PileEarsView::follow() {
  setAccessibleName(ShellTexts::pileEarsAccessibilityLabel(pile_.title()));
  roll_.setNumber(QString::number(pile_.items().size()));
  update();
}

QRectF PileEarsView::badgeRect() const {
  const QFontMetricsF metrics(badgeFont());
  // leaving() keeps the previous number after the roll ends. The badge therefore stays as wide as
  // the longer of the last two counts; for example, from 10 to 9 it stays two cells wide.
  const qreal digits = std::max(roll_.number().size(), roll_.leaving().size());
  // Width is digit cells plus 5 px per side, but at least 18. With a cell of 7, two digits give 2
  // × 7 + 10 = 24. Height is the font height, but at least 18.
  const QSizeF size(std::max<qreal>(18, digits * digitCell(metrics) + 10), std::max<qreal>(18, metrics.height()));
  const QPointF centre = rightEar(QRectF(rect()), zoneHeight_).center();
  return {centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()};
}

void PileEarsView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QRectF bounds(rect());
  const QRectF left = leftEar(bounds, zoneHeight_);
  const auto& items = pile_.items();
  // The left ear shows the newest item's thumbnail. An empty pile goes straight to the end
  // iterator, so the photo symbol is drawn instead.
  const auto thumbnail = items.empty() ? pile_.thumbnails().end() : pile_.thumbnails().find(items.back().id);
  if (thumbnail != pile_.thumbnails().end() && !thumbnail->second.isNull()) {
    paintEarThumbnail(painter, thumbnail->second, left, zoneHeight_);
  } else {
    paintGlyph(painter, Glyph::photoOnRect, QRectF(left.center() - QPointF(5.5, 5.5), QSizeF(11, 11)),
               white(0.7));
  }

  const QRectF badge = badgeRect();
  // A corner radius of half the height turns the badge into a capsule.
  const QPainterPath capsule = roundedRect(badge, badge.height() / 2);
  painter.fillPath(capsule, accentColor());
  // Clipping to the capsule hides the parts of the rolling digits that lie outside the badge.
  painter.setClipPath(capsule);
  painter.setFont(badgeFont());
  painter.setPen(inkColor());
  const QFontMetricsF metrics(badgeFont());
  // Travel is one badge height, so the new number starts a full badge below and the old one leaves
  // a full badge above.
  roll_.paint(painter, badge.height(), [&](const QString& number, qreal offset) {
    paintDigits(painter, number, badge.center() + QPointF(0, offset), metrics);
  });
}

}  // namespace velquin

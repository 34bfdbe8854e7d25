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
#include "app/views/SpringCurve.h"

namespace velquin {
namespace {

const SpringCurve rollSpring(0.3, 0.6);

QFont badgeFont() { return designFont(11, QFont::Bold); }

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
  const qreal left = centre.x() - cell * number.size() / 2;
  for (int i = 0; i < number.size(); ++i) {
    const QRectF box(left + i * cell, centre.y() - metrics.height() / 2, cell, metrics.height());
    painter.drawText(box, Qt::AlignCenter, number.mid(i, 1));
  }
}

}  // namespace

PileEarsView::PileEarsView(const Pile& pile, qreal zoneHeight, QWidget* parent)
    : QWidget(parent), pile_(pile), zoneHeight_(zoneHeight) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  shownCount_ = previousCount_ = static_cast<std::int64_t>(pile_.items().size());
  setAccessibleName(ShellTexts::pileEarsAccessibilityLabel(pile_.title()));
  roll_.setStartValue(0.0);
  roll_.setEndValue(1.0);
  roll_.setDuration(rollSpring.durationMs());
  connect(&roll_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(&pile_, &Pile::itemsChanged, this, &PileEarsView::follow);
  connect(&pile_, &Pile::thumbnailsChanged, this, qOverload<>(&QWidget::update));
}

void PileEarsView::follow() {
  setAccessibleName(ShellTexts::pileEarsAccessibilityLabel(pile_.title()));
  const auto count = static_cast<std::int64_t>(pile_.items().size());
  if (count == shownCount_) return;
  previousCount_ = shownCount_;
  shownCount_ = count;
  roll_.stop();
  roll_.start();
  update();
}

QRectF PileEarsView::badgeRect() const {
  const QFontMetricsF metrics(badgeFont());
  const qreal digits = std::max(QString::number(shownCount_).size(), QString::number(previousCount_).size());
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
  const auto thumbnail = items.empty() ? pile_.thumbnails().end() : pile_.thumbnails().find(items.back().id);
  if (thumbnail != pile_.thumbnails().end() && !thumbnail->second.isNull()) {
    paintEarThumbnail(painter, thumbnail->second, left, zoneHeight_);
  } else {
    paintGlyph(painter, Glyph::photoOnRect, QRectF(left.center() - QPointF(5.5, 5.5), QSizeF(11, 11)),
               white(0.7));
  }

  const QRectF badge = badgeRect();
  const QPainterPath capsule = roundedRect(badge, badge.height() / 2);
  painter.fillPath(capsule, accentColor());
  painter.setClipPath(capsule);
  painter.setFont(badgeFont());
  painter.setPen(inkColor());
  const QFontMetricsF metrics(badgeFont());
  const double progress = roll_.state() == QAbstractAnimation::Running
                              ? rollSpring.atProgress(static_cast<double>(roll_.currentTime()) / roll_.duration())
                              : 1.0;
  const qreal travel = badge.height();
  if (progress < 1) {
    painter.setOpacity(std::clamp(1 - progress, 0.0, 1.0));
    paintDigits(painter, QString::number(previousCount_), badge.center() - QPointF(0, travel * progress), metrics);
  }
  painter.setOpacity(std::clamp(progress, 0.0, 1.0));
  paintDigits(painter, QString::number(shownCount_), badge.center() + QPointF(0, travel * (1 - progress)),
              metrics);
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/NotchContentView.h"

#include <QPainter>

#include "app/core/NotchModel.h"

namespace velquin {

NotchContentView::NotchContentView(NotchModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
  connect(&model_, &NotchModel::phaseChanged, this, qOverload<>(&QWidget::update));
  connect(&model_, &NotchModel::geometryChanged, this, qOverload<>(&QWidget::update));
}

NotchLook NotchContentView::look() const {
  return NotchLook::of(model_.phase().kind(), model_.geometry());
}

QRectF NotchContentView::bodyRect() const {
  const QSizeF size = look().contentSize();
  return {(width() - size.width()) / 2, 0, size.width(), size.height()};
}

void NotchContentView::paintEvent(QPaintEvent*) {
  if (model_.phase().kind() == NotchPhase::Kind::idle) {
    return;
  }
  const NotchLook current = look();
  QPainter painter(this);
  body_.paint(painter, bodyRect(), current.flare, current.bottomRadius, current.shadowOpacity);
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/PeekView.h"

#include <QPainter>

#include "app/core/ShellTexts.h"
#include "app/theme/Glyphs.h"
#include "app/theme/Theme.h"
#include "app/tray/Tray.h"
#include "app/views/Ears.h"

namespace velquin {

PeekView::PeekView(const Tray& tray, qreal zoneHeight, QWidget* parent)
    : QWidget(parent), tray_(tray), zoneHeight_(zoneHeight) {
  // Mouse events pass through this view to the panel beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(ShellTexts::peekAccessibilityLabel());
  // A repaint follows any change of selection, list or thumbnails, since each can change which
  // image the left ear shows.
  connect(&tray_, &Tray::selectedIDChanged, this, qOverload<>(&QWidget::update));
  connect(&tray_, &Tray::listChanged, this, qOverload<>(&QWidget::update));
  connect(&tray_, &Tray::thumbnailsChanged, this, qOverload<>(&QWidget::update));
}

void PeekView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  // The left ear is painted only when a copy is selected and the thumbnail map holds a non-null
  // redacted image for its id; otherwise it stays empty.
  if (const auto selected = tray_.selected()) {
    const auto found = tray_.thumbnails().find(selected->id);
    if (found != tray_.thumbnails().end() && !found->second.redacted.isNull()) {
      paintEarThumbnail(painter, found->second.redacted, leftEar(bounds, zoneHeight_), zoneHeight_);
    }
  }
  const QRectF right = rightEar(bounds, zoneHeight_);
  // The 10 x 10 chevron box is centred on the right ear by moving back half its size from the
  // ear's centre.
  paintGlyph(painter, Glyph::chevronDown, QRectF(right.center() - QPointF(5, 5), QSizeF(10, 10)), white(0.6));
}

}  // namespace velquin

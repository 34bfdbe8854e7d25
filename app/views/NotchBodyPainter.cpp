// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/NotchBodyPainter.h"

#include <algorithm>
#include <cmath>

#include "app/views/NotchShape.h"
#include "app/views/ShadowBlur.h"

namespace velquin {
namespace {

// Blurred shape of `size` with `margin` free pixels around it.
QImage blurredShape(const QSize& size, double flare, double bottomRadius, int margin) {
  // Margin pixels on each side leave room for the blurred edge to spread past the shape.
  QImage image(size + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(NotchShape::path(QRectF(QPointF(margin, margin), QSizeF(size)), flare,
                                    bottomRadius),
                   Qt::black);
  painter.end();
  // With shadowSigma 7, margin() is 21, so the blur has 21 px of room on each side.
  blurAlpha(image, NotchBodyPainter::shadowSigma);
  return image;
}

}  // namespace

// The blur's spread is taken to end within 3 sigma, rounded up: 3 x 7 gives 21 px.
int NotchBodyPainter::margin() { return static_cast<int>(std::ceil(3 * shadowSigma)); }

const NotchBodyPainter::Template& NotchBodyPainter::templateFor(double flare,
                                                                 double bottomRadius) {
  // Compares exactly: only identical flare and radius reuse a template. Each intermediate value of
  // a morph builds a new one.
  auto found = std::find_if(templates_.begin(), templates_.end(), [&](const Template& t) {
    return t.flare == flare && t.bottomRadius == bottomRadius;
  });
  if (found == templates_.end()) {
    // Straight stretches of two blur reaches separate the curved corners, so the
    // middle row and column see only straight edges.
    const int reach = 2 * margin();
    const int curve = static_cast<int>(std::ceil(flare + bottomRadius));
    // The extra 1 is the single column and row that get stretched. For example, margin 21 gives
    // reach 42. With flare 10 and radius 12, curve is 22 and the shape is 129 x 107.
    const QSize shape(2 * curve + 2 * reach + 1, curve + 2 * reach + 1);
    // Drops the least recently used template at the back before inserting at the front, so the
    // cache never holds more than templatesKept.
    if (templates_.size() >= templatesKept) templates_.pop_back();
    templates_.insert(templates_.begin(),
                      Template{flare, bottomRadius, blurredShape(shape, flare, bottomRadius, margin()), shape});
  } else if (found != templates_.begin()) {
    // Moves the hit to the front and keeps the others in order. Both branches leave the wanted
    // template at front(), which is returned. The reference is good only until the next call
    // changes the vector.
    std::rotate(templates_.begin(), found, found + 1);
  }
  return templates_.front();
}

QImage NotchBodyPainter::shadowImage(const QSize& size, double flare, double bottomRadius) {
  const Template& t = templateFor(flare, bottomRadius);
  // A body smaller than the template in either direction cannot be built from its patches without
  // overlap, so it is blurred at full size.
  if (size.width() < t.shape.width() || size.height() < t.shape.height()) {
    return blurredShape(size, flare, bottomRadius, margin());
  }
  const int m = margin();
  const int curve = static_cast<int>(std::ceil(flare + bottomRadius));
  // Past the left margin, the curved corner and a full reach of straight edge. With m 21 and curve
  // 22, cutX is 85. The 171 px template then leaves rightW 171 - 85 - 1 = 85.
  const int cutX = m + curve + 2 * m;  // the stretched column
  // Vertically only the flare curves at the top; the bottom radius lies below the stretched row.
  // With flare 10: cutY 73. The 149 px template leaves bottomH 75, which is 12 + 42 + 21.
  const int cutY = m + static_cast<int>(std::ceil(flare)) + 2 * m;  // the stretched row
  const QSize full = size + QSize(2 * m, 2 * m);
  const int rightW = t.image.width() - cutX - 1;
  const int bottomH = t.image.height() - cutY - 1;
  // The width the stretched middle column must fill. For example, a 300 px body gives full width
  // 342 and midW 342 - 85 - 85 = 172.
  const int midW = full.width() - cutX - rightW;
  const int midH = full.height() - cutY - bottomH;
  const int srcX[3] = {0, cutX, cutX + 1};
  const int srcW[3] = {cutX, 1, rightW};
  const int dstX[3] = {0, cutX, cutX + midW};
  const int dstW[3] = {cutX, midW, rightW};
  const int srcY[3] = {0, cutY, cutY + 1};
  const int srcH[3] = {cutY, 1, bottomH};
  const int dstY[3] = {0, cutY, cutY + midH};
  const int dstH[3] = {cutY, midH, bottomH};
  QImage out(full, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  // Source mode copies each patch's pixels, alpha included, instead of blending them over what is
  // already there.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // The corners are copied 1:1. The edge patches stretch the one-pixel row or column across
      // midW or midH, and the centre is filled from the single middle pixel.
      painter.drawImage(QRect(dstX[col], dstY[row], dstW[col], dstH[row]), t.image,
                        QRect(srcX[col], srcY[row], srcW[col], srcH[row]));
    }
  }
  return out;
}

void NotchBodyPainter::paint(QPainter& painter, const QRectF& body, double flare,
                             double bottomRadius, double shadowOpacity) {
  if (body.isEmpty()) {
    return;
  }
  if (shadowOpacity > 0) {
    // The body's size is rounded to whole pixels for the shadow image.
    const QImage shadow = shadowImage(body.size().toSize(), flare, bottomRadius);
    painter.save();
    // Multiplies into the painter's current opacity, so a fade already set on the painter also
    // applies to the shadow.
    painter.setOpacity(painter.opacity() * shadowOpacity);
    // Moves up and left by the margin, so the image's (margin, margin) lands on the body's corner,
    // then down by shadowOffsetY.
    painter.drawImage(body.topLeft() + QPointF(-margin(), shadowOffsetY - margin()), shadow);
    painter.restore();
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The body is filled after the shadow, so it covers the shadow's part under it.
  painter.fillPath(NotchShape::path(body, flare, bottomRadius), Qt::black);
  painter.restore();
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/FileIcon.h"

#include <QColor>
#include <QIcon>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QStringList>

#include "app/core/PathText.h"

namespace velquin {
namespace {

// The icon is drawn on a 64-pixel grid and marked with ratio 2, so it shows at 32 logical pixels.
constexpr int iconPixels = 64;
constexpr double iconPixelRatio = 2.0;

enum class IconKind { image, pdf, text, word, spreadsheet, other };

// Matches through inheritance, so a subtype of any listed name also counts.
bool isAny(const QMimeType& type, const QStringList& names) {
  for (const QString& name : names) {
    if (type.inherits(name)) {
      return true;
    }
  }
  return false;
}

// Order decides the kind: PDF first, then spreadsheets, then word processing, then images, then
// plain text. An RTF file therefore gets the word mark even if its type also inherits text/plain.
IconKind kindOf(const QMimeType& type) {
  if (type.inherits("application/pdf")) {
    return IconKind::pdf;
  }
  if (isAny(type, {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
                   "application/vnd.ms-excel", "application/vnd.oasis.opendocument.spreadsheet"})) {
    return IconKind::spreadsheet;
  }
  if (isAny(type, {"application/vnd.openxmlformats-officedocument.wordprocessingml.document",
                   "application/msword", "application/vnd.oasis.opendocument.text",
                   "application/rtf", "text/rtf"})) {
    return IconKind::word;
  }
  // Images are recognised by the name prefix rather than by inheritance.
  if (type.name().startsWith("image/")) {
    return IconKind::image;
  }
  if (type.inherits("text/plain")) {
    return IconKind::text;
  }
  return IconKind::other;
}

// Lines of text across the page, in `colour`.
void drawLines(QPainter& painter, const QColor& colour, double top, int count) {
  painter.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap));
  // Lines are 6.5 apart and run from x 20 to 44, with the last one ending at 34; five lines from
  // top 20 fall at y 20, 26.5, 33, 39.5 and 46.
  for (int i = 0; i < count; ++i) {
    const double y = top + i * 6.5;
    const double right = i == count - 1 ? 34 : 44;
    painter.drawLine(QPointF(20, y), QPointF(right, y));
  }
}

// All coordinates are on the 64-pixel grid, inside the page, which spans x 10 to 54 and y 4 to 60.
// The other kind draws no mark, leaving a blank page.
void drawMark(QPainter& painter, IconKind kind) {
  switch (kind) {
    case IconKind::image: {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(242, 176, 53));
      painter.drawEllipse(QPointF(38, 26), 4.5, 4.5);
      painter.setBrush(QColor(76, 148, 92));
      painter.drawPolygon(QPolygonF({QPointF(17, 50), QPointF(28, 32), QPointF(36, 43),
                                     QPointF(40, 38), QPointF(47, 50)}));
      break;
    }
    case IconKind::pdf:
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(214, 48, 39));
      painter.drawRoundedRect(QRectF(14, 34, 36, 14), 2, 2);
      painter.setPen(Qt::white);
      painter.setFont(QFont("DejaVu Sans", 8, QFont::Bold));
      painter.drawText(QRectF(14, 34, 36, 14), Qt::AlignCenter, "PDF");
      drawLines(painter, QColor(150, 150, 150), 22, 2);
      break;
    case IconKind::text:
      drawLines(painter, QColor(120, 120, 120), 20, 5);
      break;
    case IconKind::word:
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(43, 87, 180));
      painter.drawRect(QRectF(14, 14, 26, 5));
      drawLines(painter, QColor(43, 87, 180), 26, 4);
      break;
    case IconKind::spreadsheet: {
      painter.setPen(QPen(QColor(33, 130, 75), 1.5));
      painter.setBrush(QColor(33, 130, 75, 40));
      const QRectF grid(17, 20, 30, 28);
      painter.drawRect(grid);
      // Two vertical and three horizontal lines split the grid into 3 columns and 4 rows.
      for (int i = 1; i < 3; ++i) {
        const double x = grid.left() + grid.width() * i / 3;
        painter.drawLine(QPointF(x, grid.top()), QPointF(x, grid.bottom()));
      }
      for (int i = 1; i < 4; ++i) {
        const double y = grid.top() + grid.height() * i / 4;
        painter.drawLine(QPointF(grid.left(), y), QPointF(grid.right(), y));
      }
      break;
    }
    case IconKind::other:
      break;
  }
}

// The page outline cuts its top-right corner: the top edge stops at x 40 and a diagonal runs down
// to (54, 18). The grey triangle that follows fills that corner as the fold.
QImage paintedIcon(IconKind kind) {
  QImage image(iconPixels, iconPixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const double fold = 14;
  QPainterPath page;
  page.moveTo(10, 4);
  page.lineTo(54 - fold, 4);
  page.lineTo(54, 4 + fold);
  page.lineTo(54, 60);
  page.lineTo(10, 60);
  page.closeSubpath();
  painter.setPen(QPen(QColor(160, 160, 160), 1.5));
  painter.setBrush(Qt::white);
  painter.drawPath(page);
  painter.setBrush(QColor(225, 225, 225));
  painter.drawPolygon(QPolygonF({QPointF(54 - fold, 4), QPointF(54 - fold, 4 + fold),
                                 QPointF(54, 4 + fold)}));
  drawMark(painter, kind);
  return image;
}

}  // namespace

// The type comes from the file name's extension only, never from its content. The theme icon is
// looked up by the type's icon name and then by its generic name; if neither exists, the painted
// page with its kind's mark is used instead.
QImage fileIcon(const std::filesystem::path& path) {
  const QMimeType type =
      QMimeDatabase().mimeTypeForFile(pathText(path), QMimeDatabase::MatchExtension);
  const QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
  QImage image;
  if (!icon.isNull()) {
    image = QImage(iconPixels, iconPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, image.rect());
  }
  if (image.isNull()) {
    image = paintedIcon(kindOf(type));
  }
  // Set on both paths, so themed and painted icons show at the same logical size.
  image.setDevicePixelRatio(iconPixelRatio);
  return image;
}

}  // namespace velquin

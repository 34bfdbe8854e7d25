// SPDX-License-Identifier: GPL-3.0-or-later
// Images encoded by Qt's own writers, for clipboard tests.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QString>

namespace velquin::test {

// A small picture with distinct pixels in every corner.
inline QImage samplePicture(int width = 64, int height = 48) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(20, 120, 220));
  QPainter painter(&image);
  painter.fillRect(0, 0, width / 2, height / 3, QColor(250, 200, 10));
  painter.fillRect(width / 2, height / 2, width / 2, height / 2, QColor(10, 10, 10));
  painter.end();
  image.setPixel(width - 1, 0, qRgb(1, 2, 3));
  return image;
}

// `image` encoded in `format`, with `description` stored as its text when given.
inline QByteArray encoded(const QImage& image, const char* format,
                          const QString& description = QString()) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (!description.isEmpty()) writer.setText(QStringLiteral("Description"), description);
  writer.write(image);
  return bytes;
}

}  // namespace velquin::test

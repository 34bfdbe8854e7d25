// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/theme/Theme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace velquin {

namespace {

// The empty default means designMonospaceFont keeps the system's fixed family. setMonospaceFamily
// writes this same static.
QString& monospaceFamilyOverride() {
  static QString family;
  return family;
}

qreal logicalDpiY() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no primary screen the conversion assumes 96 dpi.
  return screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
}

QFont sized(QFont font, qreal pixels, QFont::Weight weight) {
  // Logical pixels become points: at 96 dpi, 13 px becomes 13 * 72 / 96 = 9.75 pt, which the font
  // engine renders back at an em of 13 logical pixels.
  font.setPointSizeF(pixels * 72.0 / logicalDpiY());
  font.setWeight(weight);
  return font;
}

}  // namespace

QFont designFont(qreal pixels, QFont::Weight weight) {
  return sized(QGuiApplication::font(), pixels, weight);
}

QFont designMonospaceFont(qreal pixels, QFont::Weight weight) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // setFamilies replaces the family list with the one chosen name. The Monospace style hint steers
  // font matching toward a fixed-width face.
  if (!monospaceFamilyOverride().isEmpty()) font.setFamilies({monospaceFamilyOverride()});
  font.setStyleHint(QFont::Monospace);
  return sized(font, pixels, weight);
}

void setMonospaceFamily(const QString& family) { monospaceFamilyOverride() = family; }

const QColor& accentColor() {
  static const QColor color = QColor::fromRgbF(1.0f, 91.0f / 255.0f, 46.0f / 255.0f, 1.0f);
  return color;
}

const QColor& inkColor() {
  static const QColor color = QColor::fromRgbF(22.0f / 255.0f, 24.0f / 255.0f, 29.0f / 255.0f, 1.0f);
  return color;
}

const QColor& orangeColor() {
  static const QColor color = QColor::fromRgbF(1.0f, 149.0f / 255.0f, 0.0f, 1.0f);
  return color;
}

const QColor& greenColor() {
  static const QColor color = QColor::fromRgbF(52.0f / 255.0f, 199.0f / 255.0f, 89.0f / 255.0f, 1.0f);
  return color;
}

QColor secondaryColor(const QPalette& palette) { return palette.color(QPalette::PlaceholderText); }

QColor white(qreal opacity) {
  QColor color(Qt::white);
  // setAlphaF takes a float, hence the cast from qreal.
  color.setAlphaF(static_cast<float>(opacity));
  return color;
}

QPainterPath roundedRect(const QRectF& rect, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

void fillRoundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color) {
  // save and restore keep the antialiasing hint from leaking into the caller's painter state.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(roundedRect(rect, radius), color);
  painter.restore();
}

}  // namespace velquin

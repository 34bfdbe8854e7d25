// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts and colours shared by every view of the shell.
//
// Sizes are design points, which are logical pixels: designFont(13) is a font
// whose em is 13 logical pixels on any screen, set through setPointSizeF so that
// fractional sizes stay exact (setPixelSize takes integers only). Semibold is
// QFont::DemiBold. The proportional family is the application font's; the fixed
// family is the system's fixed font unless setMonospaceFamily chose another.
//
// accentColor() and inkColor() are created once, thread-safely, on first use, as
// exact fractions of 255; white(opacity) is white at that opacity. All of these
// need a QGuiApplication.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPainterPath>
#include <QString>

class QPainter;

namespace velquin {

QFont designFont(qreal pixels, QFont::Weight weight = QFont::Normal);
QFont designMonospaceFont(qreal pixels, QFont::Weight weight = QFont::Normal);

// The family of designMonospaceFont; an empty name returns to the system's choice.
void setMonospaceFamily(const QString& family);

// sRGB (255, 91, 46): what will be covered or is selected.
const QColor& accentColor();
// sRGB (22, 24, 29): text and symbols drawn on an accent fill.
const QColor& inkColor();
QColor white(qreal opacity);
// sRGB (255, 149, 0): failures shown inline under their control.
const QColor& orangeColor();
// sRGB (52, 199, 89): a step that is set up.
const QColor& greenColor();
// The palette's placeholder-text colour: footers and secondary lines.
QColor secondaryColor(const QPalette& palette);

// A rounded rectangle (plain circular corners of `radius`) as a path, and filled
// with antialiasing.
QPainterPath roundedRect(const QRectF& rect, qreal radius);
void fillRoundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color);

}  // namespace velquin

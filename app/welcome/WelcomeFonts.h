// SPDX-License-Identifier: GPL-3.0-or-later
// welcomeFont(delta, weight): the application font at its point size plus `delta`
// points (pixels for a font sized in pixels), so the welcome window's text follows the desktop's chosen size.
#pragma once

#include <QApplication>
#include <QFont>

namespace velquin {

inline QFont welcomeFont(qreal delta, QFont::Weight weight = QFont::Normal) {
  QFont font = QApplication::font();
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() + delta);
  else font.setPixelSize(qRound(font.pixelSize() + delta));
  font.setWeight(weight);
  return font;
}

}  // namespace velquin

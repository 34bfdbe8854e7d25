// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/theme/Checkbox.h"

#include "app/theme/Glyphs.h"
#include "app/theme/Theme.h"

namespace velquin::Checkbox {

// The symbol fills a `size`-wide square from topLeft; `all` and `some` share the accent colour,
// and `none` is a dimmer white outline so it reads as unselected.
void paint(QPainter& painter, const QPointF& topLeft, qreal size, ReviewSelection::State state) {
  const QRectF box(topLeft, QSizeF(size, size));
  switch (state) {
    case ReviewSelection::State::all:
      paintGlyph(painter, Glyph::checkboxAll, box, accentColor());
      break;
    case ReviewSelection::State::some:
      paintGlyph(painter, Glyph::checkboxSome, box, accentColor());
      break;
    case ReviewSelection::State::none:
      paintGlyph(painter, Glyph::checkboxNone, box, white(0.45));
      break;
  }
}

}  // namespace velquin::Checkbox

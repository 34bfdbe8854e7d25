// SPDX-License-Identifier: GPL-3.0-or-later
// One line of text in a fixed font and colour, elided to the width it is given.
//
// It asks for the width of the whole text and accepts any narrower width, where it
// drops characters at `elideMode`'s place. `text` is always the whole text, also
// as the accessible name; the text is never read as markup.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace velquin {

class LineText : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString text READ text)

 public:
  LineText(QFont font, QColor color, Qt::TextElideMode elideMode, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  virtual void setText(const QString& text);
  const QColor& color() const { return color_; }
  // The text as drawn at the current width.
  QString shownText() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor color_;
  Qt::TextElideMode elideMode_;
};

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// Plain text shortened in the middle to fit a number of lines.
//
// elidedLines(text, font, width, maxLines) wraps `text` at word boundaries (or
// anywhere when a word is too long) into lines of at most `width` pixels; when that
// takes more than `maxLines`, characters are dropped from the middle and "…" put
// in their place until it fits. The text is never read as markup.
//
// ElidedText shows such text in a font and colour; its height follows the number
// of lines the text takes at its width.
#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>

namespace velquin {

QStringList elidedLines(const QString& text, const QFont& font, qreal width, int maxLines);

class ElidedText : public QWidget {
 public:
  ElidedText(QFont font, QColor color, int maxLines, QWidget* parent = nullptr);

  void setText(const QString& text);
  const QString& text() const { return text_; }
  void setColor(const QColor& color);
  // The lines as drawn at the current width.
  QStringList lines() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return maxLines_ > 1; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor color_;
  int maxLines_;
};

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// The notch's status line: a symbol (or a turning spinner) beside a title, over
// an optional note, drawn at the bottom centre of the widget's area.
//
// Title: 15 px semibold white, one line, shortened in the middle so both ends of a
// long file name stay. Note: 12 px white at 60 %, centred, at most two lines
// (shortened in the middle), or as many as it takes for the working row. Symbol
// 17 px, 8 px before the title; 4 px between title and note (6 px in the working
// row). The spinner turns only while the row is shown. The accessible name is the
// title followed by the note.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

#include "app/theme/Glyphs.h"

namespace velquin {

class NotchPhase;
class Pile;
class Spinner;

struct StatusContent {
  std::optional<Glyph> glyph;  // none: the working row's spinner
  QColor glyphColor;
  QString title;
  QString note;

  friend bool operator==(const StatusContent&, const StatusContent&) = default;
};

// The status line of working, failed, hovering (by the pile's content) and
// rejected; nothing in every other phase.
std::optional<StatusContent> statusContent(const NotchPhase& phase, const Pile& pile);

class StatusRow : public QWidget {
 public:
  explicit StatusRow(QWidget* parent = nullptr);

  void setContent(const StatusContent& content);
  const StatusContent& content() const { return content_; }
  // The title as drawn at the current width.
  QString shownTitle() const;
  QStringList shownNote() const;
  // Where the title line and the note lines are drawn.
  QRectF titleBox() const;
  Spinner* spinner() const { return spinner_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Layout {
    QRectF symbol;
    QRectF title;
    QString titleText;
    QStringList noteLines;
    QRectF note;
  };
  Layout layout() const;
  bool working() const { return !content_.glyph.has_value(); }

  StatusContent content_;
  Spinner* spinner_;
};

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// The pile card: the fan of the last three thumbnails, 14 px left of the pile's
// title (15 px semibold; its count rolls when it changes, on the card's spring)
// over the hint line (12 px, white at 60 %, one line), and
// below them, 8 px apart, Redact (primary; "Redact" for one item, "Redact N"
// otherwise) and Discard (quiet). Redact calls choose(true), Discard
// choose(false), nothing else. Texts follow the pile as it changes, except
// that an emptied pile leaves them as they were (the card is fading out then).
#pragma once

#include <QWidget>

#include <functional>

namespace velquin {

class CardStack;
class CountLine;
class LineText;
class Pile;
class PillButton;

class PileView : public QWidget {
 public:
  PileView(const Pile& pile, std::function<void(bool redact)> choose, QWidget* parent = nullptr);

  CardStack& stack() const { return *stack_; }
  CountLine& title() const { return *title_; }

 private:
  void refresh();

  const Pile& pile_;
  CardStack* stack_;
  CountLine* title_;
  LineText* hint_;
  PillButton* redact_;
};

}  // namespace velquin

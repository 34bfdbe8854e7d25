// SPDX-License-Identifier: GPL-3.0-or-later
// Lends the X keyboard focus to a window that never takes it by itself (a notch
// panel), and gives it back afterwards.
//
// take() remembers the window that has the focus now, lets `window` accept focus
// (clears Qt::WindowDoesNotAcceptFocus) and sets the input focus on it with the
// current time; Qt's own activation request carries an older time stamp and would
// change nothing. giveBack() sets Qt::WindowDoesNotAcceptFocus again and returns
// the focus to the remembered window when it still exists, else to the pointer
// root; it does nothing unless a loan is open. A second take() while a loan is
// open keeps the first remembered window. Needs the xcb platform; elsewhere both
// calls do nothing.
#pragma once

#include <QPointer>
#include <QWindow>

#include <cstdint>
#include <optional>

namespace velquin {

class KeyboardFocusLoan {
 public:
  void take(QWindow& window);
  void giveBack();
  bool isOpen() const { return previous_.has_value(); }

 private:
  QPointer<QWindow> window_;
  std::optional<std::uint32_t> previous_;
};

}  // namespace velquin

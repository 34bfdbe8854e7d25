// SPDX-License-Identifier: GPL-3.0-or-later
// The field in which the user records, replaces or clears the shortcut of one
// name. Idle, it shows the stored shortcut's description, or the placeholder
// "Click to record", centred, with a clear button while it shows a shortcut; it
// follows every change of the name's slot.
//
// Recording starts when the field gains focus by the mouse, Tab, Backtab or the
// program (never when its window becomes active or a popup closes), or on a left
// press or double click on the field. While recording the placeholder reads
// "Type the keys…", no caret shows, global shortcuts are paused, and the field
// holds an active keyboard grab on its window (on X11: a combination another
// program has grabbed, or the stored one, reaches the field and not the program
// that holds it). Every key press goes to the recording rules (RecordingRules)
// before the field or Qt's focus handling see it, together with the modifier keys
// pressed while recording and not yet released (so a modifier the keymap turned
// into a layout switch still counts), and no input method sees it
// first: the field declines input methods, so a dead key arrives as the key it
// is and does not start a compose sequence that would swallow the next key.
// Then:
//   - a candidate the tray menu uses, or one the sandbox rule blocks, is refused
//     with an alert and recording goes on;
//   - a candidate another program holds asks "OK" (refuse, record on) or "Keep It
//     Anyway" (accept);
//   - an accepted candidate is saved for the name and handed to onChange, and
//     recording ends;
//   - Backspace or Delete (or the clear button) clears the slot, calls onChange
//     with none and recording goes on.
// Recording ends with Escape, Tab, a mouse release more than 3 pixels outside the
// field, losing focus (its window deactivating too), its window hiding or closing,
// leaving its window, and destruction; each releases the keyboard grab. Typed
// text never enters the field. Its object name is "shortcutRecorder". GUI thread
// only.
#pragma once

#include <QLineEdit>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "GlobalShortcuts/Name.h"
#include "GlobalShortcuts/ScopedEventMonitor.h"
#include "GlobalShortcuts/Shortcut.h"

class QProxyStyle;

namespace GlobalShortcuts {

class RecorderControl : public QLineEdit {
  Q_OBJECT

 public:
  using OnChange = std::function<void(const std::optional<Shortcut>&)>;

  static constexpr int minimumWidth = 130;

  explicit RecorderControl(Name name, OnChange onChange = {}, QWidget* parent = nullptr);
  ~RecorderControl() override;

  const Name& shortcutName() const { return name_; }
  // Edits another name; the text follows when its raw value differs.
  void setShortcutName(Name name);
  bool isRecording() const { return monitor_ != nullptr; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 protected:
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void startOnLeftPress(const QMouseEvent& event);
  void startRecording();
  void endRecording();
  void refreshText();
  void textEditedByUser(const QString& text);
  void clearShortcut();
  bool handleRecordingEvent(QObject* receiver, QEvent* event);
  bool handleKeyPress(const QKeyEvent& event);
  bool mayStore(const Shortcut& shortcut);
  void blur();
  void refocus();

  Name name_;
  OnChange onChange_;
  std::unique_ptr<QProxyStyle> style_;
  ScopedEventMonitor monitor_;
  std::vector<std::uint32_t> heldModifierKeys_;  // X keycodes, in the order pressed
};

}  // namespace GlobalShortcuts

// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/RecorderControl.h"

#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionFrame>

#include <algorithm>

#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/RecorderServices.h"
#include "GlobalShortcuts/RecorderTexts.h"
#include "GlobalShortcuts/RecordingRules.h"
#include "GlobalShortcuts/ShortcutCenter.h"
#include "GlobalShortcuts/SystemShortcuts.h"

namespace GlobalShortcuts {
namespace {

// The field never takes typed text, so it never shows a caret.
class NoCaretStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_TextCursorWidth) return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// A mouse release this close to the field still counts as inside it.
constexpr int insideMargin = 3;

// The text of a menu item as the user reads it: mnemonic markers removed.
QString menuItemTitle(const QAction& item) {
  QString title = item.text();
  title.replace(QLatin1String("&&"), QStringLiteral("\x01"));
  title.remove(QLatin1Char('&'));
  title.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return title;
}

Alert warning(const char* key, QString message = {}) {
  return {QString::fromLatin1(key), message.isEmpty() ? recorderText(key) : message, {}, {}};
}

}  // namespace

RecorderControl::RecorderControl(Name name, OnChange onChange, QWidget* parent)
    : QLineEdit(parent),
      name_(std::move(name)),
      onChange_(std::move(onChange)),
      style_(std::make_unique<NoCaretStyle>()) {
  setObjectName(QStringLiteral("shortcutRecorder"));
  setStyle(style_.get());
  setAlignment(Qt::AlignCenter);
  setPlaceholderText(recorderText("record_shortcut"));
  setClearButtonEnabled(true);
  setFocusPolicy(Qt::StrongFocus);
  setContextMenuPolicy(Qt::NoContextMenu);
  setDragEnabled(false);
  setAcceptDrops(false);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setMinimumWidth(minimumWidth);
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  connect(this, &QLineEdit::textEdited, this, &RecorderControl::textEditedByUser);
  connect(&ShortcutCenter::instance(), &ShortcutCenter::shortcutByNameDidChange, this,
          [this](const Name& changed) {
            if (changed == name_) refreshText();
          });
  connect(&ShortcutCenter::instance(), &ShortcutCenter::keyboardLayoutDidChange, this,
          &RecorderControl::refreshText);
  refreshText();
}

RecorderControl::~RecorderControl() {
  endRecording();
  setStyle(nullptr);
}

void RecorderControl::setShortcutName(Name name) {
  const bool other = name.rawValue() != name_.rawValue();
  name_ = std::move(name);
  if (other) refreshText();
}

QSize RecorderControl::sizeHint() const {
  QSize hint = QLineEdit::sizeHint();
  const QString shown = text().isEmpty() ? placeholderText() : text();
  // Room for the text, the frame and the clear button on either side of the centre.
  const int needed = fontMetrics().horizontalAdvance(shown) + 2 * hint.height() + 8;
  hint.setWidth(std::max(minimumWidth, needed));
  return hint;
}

QSize RecorderControl::minimumSizeHint() const {
  return {minimumWidth, QLineEdit::minimumSizeHint().height()};
}

void RecorderControl::refreshText() {
  const std::optional<Shortcut> shortcut = getShortcut(name_);
  setText(shortcut ? shortcut->description() : QString());
  updateGeometry();
}

bool RecorderControl::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // While recording every combination belongs to the field, not to actions.
      if (isRecording()) {
        event->accept();
        return true;
      }
      break;
    case QEvent::ParentChange:
      endRecording();
      break;
    default:
      break;
  }
  return QLineEdit::event(event);
}

void RecorderControl::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::OtherFocusReason:
      startRecording();
      break;
    default:
      break;
  }
}

void RecorderControl::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  endRecording();
}

// A click on the field of an inactive window delivers the press before the focus,
// which then comes with the window's activation as its reason: the press counts.
void RecorderControl::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  startOnLeftPress(*event);
}

// A press soon after the one that started the last recording arrives as a double
// click: it starts recording just the same.
void RecorderControl::mouseDoubleClickEvent(QMouseEvent* event) {
  QLineEdit::mouseDoubleClickEvent(event);
  startOnLeftPress(*event);
}

void RecorderControl::startOnLeftPress(const QMouseEvent& event) {
  if (event.button() == Qt::LeftButton && !isRecording()) {
    setFocus(Qt::MouseFocusReason);
    startRecording();
  }
}

// Input methods (the compose table among them) ask the focus widget whether it
// takes their text before they look at a key; this field never does.
QVariant RecorderControl::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImEnabled) return false;
  return QLineEdit::inputMethodQuery(query);
}

void RecorderControl::keyPressEvent(QKeyEvent* event) { event->ignore(); }

void RecorderControl::inputMethodEvent(QInputMethodEvent* event) { event->ignore(); }

void RecorderControl::hideEvent(QHideEvent* event) {
  QLineEdit::hideEvent(event);
  endRecording();
}

// QLineEdit hides the placeholder of a centred field that has focus (its caret
// would sit in the middle of it); this field has no caret, and the placeholder is
// what tells the user it is recording.
void RecorderControl::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  if (!text().isEmpty() || !hasFocus()) return;
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this)
                             .marginsRemoved(textMargins());
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::PlaceholderText));
  painter.drawText(contents, Qt::AlignCenter,
                   fontMetrics().elidedText(placeholderText(), Qt::ElideRight, contents.width()));
}

void RecorderControl::startRecording() {
  if (isRecording()) return;
  heldModifierKeys_.clear();
  monitor_ = startEventMonitor({QEvent::KeyPress, QEvent::KeyRelease, QEvent::MouseButtonRelease},
                               [this](QObject* receiver, QEvent* event) {
                                 return handleRecordingEvent(receiver, event)
                                            ? LocalEventMonitor::Verdict::swallow
                                            : LocalEventMonitor::Verdict::pass;
                               });
  setPlaceholderText(recorderText("press_shortcut"));
  update();
  grabKeyboard();
  setPaused(true);
  emit ShortcutCenter::instance().recorderActiveStatusDidChange(true);
}

void RecorderControl::endRecording() {
  if (!isRecording()) return;
  monitor_.reset();
  releaseKeyboard();
  setPlaceholderText(recorderText("record_shortcut"));
  update();
  setPaused(false);
  emit ShortcutCenter::instance().recorderActiveStatusDidChange(false);
}

void RecorderControl::blur() {
  clearFocus();
  endRecording();
}

void RecorderControl::refocus() {
  setFocus(Qt::OtherFocusReason);
  startRecording();
}

void RecorderControl::textEditedByUser(const QString& text) {
  if (text.isEmpty()) clearShortcut();
}

void RecorderControl::clearShortcut() {
  if (!text().isEmpty()) setText(QString());
  setShortcut(std::nullopt, name_);
  if (onChange_) onChange_(std::nullopt);
  refocus();
}

bool RecorderControl::handleRecordingEvent(QObject* receiver, QEvent* event) {
  if (event->type() == QEvent::KeyPress) return handleKeyPress(*static_cast<QKeyEvent*>(event));
  if (event->type() == QEvent::KeyRelease) {
    std::erase(heldModifierKeys_, static_cast<const QKeyEvent*>(event)->nativeScanCode());
    return false;
  }
  const auto* mouse = static_cast<const QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton) return false;
  const QPoint position = mapFromGlobal(mouse->globalPosition().toPoint());
  const QRect inside = rect().adjusted(-insideMargin, -insideMargin, insideMargin, insideMargin);
  if (!inside.contains(position)) {
    blur();
    return false;
  }
  // The clear button inside the field acts on its release.
  auto* widget = qobject_cast<QWidget*>(receiver);
  return !(widget && widget != this && isAncestorOf(widget));
}

bool RecorderControl::handleKeyPress(const QKeyEvent& event) {
  const KeyRule rule = classifyRecordedKey(recordedKey(event, heldModifierKeys_));
  switch (rule.verdict) {
    case KeyRule::Verdict::passModifier:
      if (const std::uint32_t keycode = event.nativeScanCode();
          keycode != 0 && std::find(heldModifierKeys_.begin(), heldModifierKeys_.end(), keycode) ==
                              heldModifierKeys_.end())
        heldModifierKeys_.push_back(keycode);
      return false;
    case KeyRule::Verdict::endAndPass:
      // Qt's focus handling moves on to the next widget.
      endRecording();
      return false;
    case KeyRule::Verdict::cancel:
      blur();
      return true;
    case KeyRule::Verdict::clear:
      if (!text().isEmpty()) clearShortcut();
      return true;
    case KeyRule::Verdict::beep:
      beeper().beep();
      return true;
    case KeyRule::Verdict::candidate:
      break;
  }
  const Shortcut shortcut = *rule.shortcut;
  if (!mayStore(shortcut)) return true;
  setText(shortcut.description());
  saveShortcut(shortcut, name_);
  if (onChange_) onChange_(shortcut);
  blur();
  return true;
}

// The conflict tests: a menu item of this program, the sandbox rule, another
// program. Each shows its alert with the field out of recording, and recording
// resumes afterwards.
bool RecorderControl::mayStore(const Shortcut& shortcut) {
  std::optional<Alert> refusal;
  if (const QAction* item = shortcut.conflictingMainMenuItem()) {
    refusal = warning("keyboard_shortcut_used_by_menu_item",
                      recorderText("keyboard_shortcut_used_by_menu_item").arg(menuItemTitle(*item)));
  } else if (shortcut.isBlockedBySandbox()) {
    refusal = warning("keyboard_shortcut_disallowed");
  }
  if (refusal) {
    blur();
    alertPresenter().present(window(), *refusal);
    refocus();
    return false;
  }
  if (!isSystemShortcut(shortcut)) return true;
  Alert alert = warning("keyboard_shortcut_used_by_system");
  alert.informativeText = recorderText("keyboard_shortcuts_can_be_changed");
  alert.buttons = {recorderText("ok"), recorderText("force_use_shortcut")};
  blur();
  const AlertResponse response = alertPresenter().present(window(), alert);
  refocus();
  return response == AlertResponse::secondButton;
}

}  // namespace GlobalShortcuts

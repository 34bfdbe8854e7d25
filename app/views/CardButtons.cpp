// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/CardButtons.h"

namespace velquin {

PillButton* makeCardButton(const QString& text, CardPill style, const QString& objectName,
                           std::function<void()> onClick, QWidget* parent) {
  // onClick is moved into the lambda, and the button itself is the connection's context, so the
  // connection goes with the button.
  auto* button = new PillButton(text, PillButtonStyle{.card = style}, parent);
  button->setObjectName(objectName);
  button->setFocusPolicy(Qt::NoFocus);
  // Screen readers announce the same text the pill shows.
  button->setAccessibleName(text);
  QObject::connect(button, &QAbstractButton::clicked, button, [run = std::move(onClick)] { run(); });
  return button;
}

}  // namespace velquin

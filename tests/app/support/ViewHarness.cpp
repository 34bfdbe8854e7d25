// SPDX-License-Identifier: GPL-3.0-or-later
#include "ViewHarness.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>
#include <QKeyEvent>

#include "RenderProbe.h"
#include "app/review/PagePreview.h"

namespace velquin::testing {

// The model owns the documents and the render function; the window is a plain widget that only
// hosts the view.
ViewHarness::ViewHarness(std::vector<AnalyzedDocument> documents, ReviewModel::PageRenderFn render,
                         std::vector<QString> leftOut, QSize size)
    : model(std::make_unique<ReviewModel>(std::move(documents), std::nullopt, std::move(leftOut), std::move(render))),
      window(std::make_unique<QWidget>()) {
  // Each redaction bumps the counter and keeps its chosen findings, so a test can check both how
  // often and what was redacted.
  model->onRedact = [this](const std::vector<std::vector<Finding>>& chosen) {
    ++redacted;
    lastRedaction = chosen;
  };
  model->onCancel = [this] { ++cancelled; };
  // No margins, so the view fills the window at exactly `size`.
  auto* layout = new QHBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  view = new ReviewView(*model, window.get());
  layout->addWidget(view);
  window->resize(size);
  window->show();
  // Activation and focus make the view the focus widget that key() sends to.
  window->activateWindow();
  view->setFocus();
  // A window that never shows only records a failure; construction carries on so the test can
  // report more.
  if (!QTest::qWaitForWindowExposed(window.get())) ADD_FAILURE() << "the review window was never exposed";
  settle();
}

// The view was given *model, so the window and the view inside it go first, before the model they
// point at.
ViewHarness::~ViewHarness() {
  window.reset();
  model.reset();
}

void ViewHarness::settle() {
  // Model renders first, then the events they queued, then the preview is refreshed at once so a
  // test sees the new state.
  testing::settle(*model);
  QCoreApplication::processEvents();
  view->pagePreview()->refreshNow();
}

void ViewHarness::click(QWidget& widget) { click(widget, widget.rect().center()); }

void ViewHarness::click(QWidget& widget, QPoint point) { QTest::mouseClick(&widget, Qt::LeftButton, {}, point); }

void ViewHarness::key(int key, bool autoRepeat) {
  // A key event sent by the program goes through the shortcut map first, with its
  // auto-repeat flag, as a key from the window system does.
  QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : view;
  // Press and release carry the same auto-repeat flag, as one full keystroke.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
  QApplication::sendEvent(target, &release);
  QCoreApplication::processEvents();
}

QString accessibleName(QWidget& widget) {
  // Gives an empty string when the widget has no accessible interface.
  QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(&widget);
  return interface != nullptr ? interface->text(QAccessible::Name) : QString();
}

bool accessibleChecked(QWidget& widget) {
  QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(&widget);
  // False when there is no accessible interface, as for an unchecked widget.
  return interface != nullptr && interface->state().checked;
}

}  // namespace velquin::testing

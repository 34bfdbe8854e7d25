// SPDX-License-Identifier: GPL-3.0-or-later
// A review on screen for widget tests: the model, its view in a top-level window
// of the size the shell gives it (624 x 500 unless told otherwise), shown and laid
// out, and helpers that act as a user would.
#pragma once

#include <QAccessible>
#include <QWidget>

#include <memory>

#include "app/review/ReviewModel.h"
#include "app/review/ReviewView.h"

namespace velquin::testing {

struct ViewHarness {
  ViewHarness(std::vector<AnalyzedDocument> documents, ReviewModel::PageRenderFn render = {},
              std::vector<QString> leftOut = {}, QSize size = {624, 500});
  ~ViewHarness();

  // Runs renders and queued deliveries, then pending refreshes.
  void settle();
  // A left click in the middle of `widget` (or at `point`).
  static void click(QWidget& widget);
  static void click(QWidget& widget, QPoint point);
  // A key press as the window system delivers it, auto-repeated or not.
  void key(int key, bool autoRepeat = false);

  std::unique_ptr<ReviewModel> model;
  std::unique_ptr<QWidget> window;
  ReviewView* view = nullptr;
  int redacted = 0;
  int cancelled = 0;
  std::vector<std::vector<Finding>> lastRedaction;
};

QString accessibleName(QWidget& widget);
bool accessibleChecked(QWidget& widget);

}  // namespace velquin::testing

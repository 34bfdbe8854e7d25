// SPDX-License-Identifier: GPL-3.0-or-later
// The states the review window is shown in, each with the real files it reads and
// the pixel probes that fail when the state is drawn wrongly.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <vector>

#include "ScreenProbe.h"
#include "app/review/ReviewModel.h"
#include "app/review/ReviewView.h"

namespace velquin::harness {

struct StateSetup {
  std::vector<AnalyzedDocument> documents;
  std::optional<QString> title;
  std::vector<QString> leftOut;
  ReviewModel::PageRenderFn render;  // empty: the real page renderer
  std::function<void(ReviewModel&)> prepare;
  // Whether everything the picture needs has arrived (default: the page's image,
  // or nothing for text-based documents).
  std::function<bool(const ReviewModel&, const ReviewView&)> ready;
  // Runs once the view is on screen and ready, before the grab.
  std::function<void(ReviewView&)> arrange;
  std::function<void(const Shot&, ReviewView&, Checks&)> probe;
  // Runs before the model goes away.
  std::function<void()> finish;
};

struct ReviewState {
  QString name;
  std::function<StateSetup(const QTemporaryDir&)> build;
};

const std::vector<ReviewState>& reviewStates();
const ReviewState* findState(const QString& name);

// Colours the probes expect: accent over white at 45 %, and so on.
QColor over(QColor top, qreal opacity, QColor bottom);

}  // namespace velquin::harness

// SPDX-License-Identifier: GPL-3.0-or-later
// The widget that fills a notch panel and draws the zone's notch body.
//
// The body hangs from the widget's top edge, centred, at the content size of the
// model's phase, with that phase's flares, bottom radius and shadow (see
// NotchLook). In idle the whole body is drawn at opacity 0. The view decides
// nothing: it follows the model's signals.
#pragma once

#include <QWidget>

#include "app/views/NotchBodyPainter.h"
#include "app/views/NotchLook.h"

namespace velquin {

class NotchModel;

class NotchContentView : public QWidget {
  Q_OBJECT

 public:
  explicit NotchContentView(NotchModel& model, QWidget* parent = nullptr);

  // The body's rectangle in the widget's coordinates for the current phase.
  QRectF bodyRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  NotchLook look() const;

  NotchModel& model_;
  NotchBodyPainter body_;
};

}  // namespace velquin

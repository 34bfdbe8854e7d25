// SPDX-License-Identifier: GPL-3.0-or-later
// A one-line plain-text label that shortens its text in the middle to its width
// and shows the whole text as its tooltip.
#pragma once

#include <QLabel>

namespace velquin {

class MiddleElidedLabel : public QLabel {
 public:
  explicit MiddleElidedLabel(QWidget* parent = nullptr);

  void setFullText(const QString& text);
  const QString& fullText() const { return fullText_; }

  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elide();

  QString fullText_;
};

}  // namespace velquin

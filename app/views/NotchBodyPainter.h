// SPDX-License-Identifier: GPL-3.0-or-later
// Paints the notch body: its soft shadow, then the black shape.
//
// The shadow is the shape's own (black at the given opacity, Gaussian sigma 7,
// 6 px down). It is never blurred at full size: a small blurred template of the
// shape, cached per (flare, bottom radius), is cut into nine patches whose middle
// row and column are stretched along the edges. Shapes smaller than the template
// are blurred directly.
//
// A morph passes through a new (flare, bottom radius) on every frame, so the cache
// keeps only the templatesKept most recently used ones: the looks at rest stay
// cached however many morphs the painter draws, and its memory never grows with
// them.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

#include <vector>

namespace velquin {

class NotchBodyPainter {
 public:
  static constexpr double shadowSigma = 7;
  static constexpr double shadowOffsetY = 6;
  static constexpr std::size_t templatesKept = 8;

  void paint(QPainter& painter, const QRectF& body, double flare, double bottomRadius,
             double shadowOpacity);

  // The shadow alone (black with alpha) for a body of `size` at the origin, placed
  // so that its pixel (margin, margin) lies on the body's top-left corner.
  QImage shadowImage(const QSize& size, double flare, double bottomRadius);
  static int margin();
  // How many templates the cache holds now (at most templatesKept).
  std::size_t cachedTemplates() const { return templates_.size(); }

 private:
  struct Template {
    double flare;
    double bottomRadius;
    QImage image;
    QSize shape;  // the templated body's size
  };
  const Template& templateFor(double flare, double bottomRadius);

  std::vector<Template> templates_;  // most recently used first
};

}  // namespace velquin

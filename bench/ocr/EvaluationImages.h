// SPDX-License-Identifier: GPL-3.0-or-later
// The images of the recognition evaluation, drawn with Qt at run time.
//
// evaluationCases() is the fixed matrix, in a fixed order:
//   screenshots  4 fonts x text 11...16 px x light/dark, each saved as PNG and as
//                JPEG quality 70;
//   photos       4 fonts x text 13, 16, 20 px x light/dark: turned by 0.5...2.5
//                degrees, enlarged up to 1.3x, blurred, unevenly lit, noisy,
//                JPEG quality 85;
//   scans        4 fonts x 8 and 10 pt x 200 and 300 dpi: an A4 page of black
//                text on off-white paper, turned by up to 1 degree, blurred, noisy,
//                JPEG quality 75, inside a one-page PDF (img2pdf).
// The fonts are DejaVu Sans, Nimbus Sans, C059 and Noto Sans Mono.
//
// drawCase() draws a case's image with the nine planted values (a form of labelled
// rows among ordinary text) and returns, for every value, the centres of its ink
// pixels in the final image: the pixels of the clean drawing whose colour lies
// nearer the text than the background, carried through the same turn and scale
// as the image. Every random choice comes from `random`.
#pragma once

#include <QImage>
#include <QPointF>
#include <QString>

#include <random>
#include <vector>

#include "bench/ocr/EvaluationValues.h"

namespace velquin::evaluation {

enum class Variant { screenshotPng, screenshotJpeg, photo, scan200, scan300 };

QString variantName(Variant variant);

struct EvaluationCase {
  int index = 0;
  Variant variant = Variant::screenshotPng;
  QString font;
  int textSize = 0;  // pixels for screenshots and photos, points for scans
  bool dark = false;

  bool isScan() const { return variant == Variant::scan200 || variant == Variant::scan300; }
  int dotsPerInch() const { return variant == Variant::scan200 ? 200 : 300; }
};

std::vector<EvaluationCase> evaluationCases();

struct PlacedValue {
  PlantedValue value;
  std::vector<QPointF> ink;
};

struct EvaluationImage {
  QImage image;
  std::vector<PlacedValue> values;
};

EvaluationImage drawCase(const EvaluationCase& evaluationCase, std::mt19937& random);

}  // namespace velquin::evaluation

// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/ocr/EvaluationImages.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace velquin::evaluation {

namespace {

// evaluationCases walks these families in this order, so reordering them renumbers every case.
const QStringList kFonts{"DejaVu Sans", "Nimbus Sans", "C059", "Noto Sans Mono"};

// `sidebar` is read only when `hasSidebar` is true; `secondary` colours labels and sidebar items.
struct Look {
  QColor background;
  QColor text;
  QColor secondary;
  QColor sidebar;
  bool hasSidebar;
};

Look screenLook(bool dark) {
  if (dark) return {QColor(32, 33, 36), QColor(232, 234, 237), QColor(154, 160, 166), QColor(41, 42, 46), true};
  return {QColor(255, 255, 255), QColor(32, 33, 36), QColor(95, 99, 104), QColor(241, 243, 244), true};
}

// Labels print in the same colour as the values, and there is no sidebar, so the invalid sidebar
// colour is never used.
Look paperLook() { return {QColor(247, 245, 240), QColor(20, 20, 20), QColor(20, 20, 20), QColor(), false}; }

double uniform(std::mt19937& random, double low, double high) {
  // Dividing by max() rather than max()+1 makes both ends reachable: a draw of 0 gives `low` and a
  // draw of max() gives `high`.
  return low + (high - low) * (static_cast<double>(random()) / static_cast<double>(std::mt19937::max()));
}

double gaussian(std::mt19937& random) {
  // Box-Muller from two uniform draws; `u` is kept at 1e-12 or more so log(0) is never taken, and
  // the result has mean 0 and standard deviation 1.
  const double u = std::max(uniform(random, 0, 1), 1e-12);
  const double v = uniform(random, 0, 1);
  return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * M_PI * v);
}

// One of these lines is drawn before every third value row, cycling through the list.
const QStringList kFiller{
    "Ultimo accesso il 12/03 alle 10:42 da Milano",
    "Note: consegna prevista entro la fine del mese",
    "Stato della pratica: in lavorazione (priorita media)",
    "Documenti allegati: contratto firmato, visura camerale",
};

const QStringList kSidebar{"Posta in arrivo", "Inviati", "Bozze", "Clienti", "Fatture", "Impostazioni"};

// `values` holds each value's ink centres in the coordinates of `image`.
struct Form {
  QImage image;
  std::vector<PlacedValue> values;
};

int grey(QRgb pixel) { return qGray(pixel); }

// The centres of the pixels of `area` whose grey lies nearer `text` than `background`.
std::vector<QPointF> inkIn(const QImage& image, QRect area, const Look& look) {
  std::vector<QPointF> ink;
  // Clipping the area to the image keeps the scan-line reads inside the picture.
  area = area.intersected(image.rect());
  const int background = grey(look.background.rgb());
  const int text = grey(look.text.rgb());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      // A pixel counts as ink when it lies more than halfway from the background grey towards the
      // text grey; in the light look the background grey is 255 and the text grey 33, so a pixel
      // counts when its grey is below 144.
      if (std::abs(grey(row[x]) - background) * 2 > std::abs(text - background)) ink.emplace_back(x + 0.5, y + 0.5);
    }
  }
  return ink;
}

// A form of labelled rows: the nine values in a shuffled order among filler lines,
// optionally beside a sidebar, starting at `origin` on a canvas of `size`.
Form drawForm(QSize size, QPoint origin, const QString& family, int pixelSize, const Look& look,
              const std::vector<PlantedValue>& values, std::mt19937& random) {
  Form form;
  form.image = QImage(size, QImage::Format_RGB32);
  form.image.fill(look.background);
  QFont font(family);
  font.setPixelSize(pixelSize);
  font.setHintingPreference(QFont::PreferDefaultHinting);
  const QFontMetrics metrics(font);
  // For example, 11 px text gives 21-pixel lines and 16 px gives 30.
  const int lineHeight = static_cast<int>(std::lround(pixelSize * 1.9));
  QPainter painter(&form.image);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setFont(font);
  int left = origin.x();
  if (look.hasSidebar) {
    // The sidebar is the width of its widest item plus a pixelSize margin on each side, and the
    // form's column moves right by that width.
    const int sidebarWidth = metrics.horizontalAdvance("Impostazioni") + 2 * pixelSize;
    painter.fillRect(QRect(0, 0, sidebarWidth, size.height()), look.sidebar);
    painter.setPen(look.secondary);
    for (int item = 0; item < kSidebar.size(); ++item) {
      painter.drawText(QPoint(pixelSize, origin.y() + metrics.ascent() + item * lineHeight), kSidebar[item]);
    }
    left += sidebarWidth;
  }
  int labelWidth = 0;
  // Every value starts one pixelSize past the widest label, so all values share one column.
  for (const PlantedValue& value : values) labelWidth = std::max(labelWidth, metrics.horizontalAdvance(value.label));
  labelWidth += pixelSize;

  std::vector<int> order(values.size());
  for (std::size_t index = 0; index < order.size(); ++index) order[index] = static_cast<int>(index);
  // Row r shows values[order[r]], so the value order on the page comes from the generator.
  std::shuffle(order.begin(), order.end(), random);
  // `form.values` and `areas` are indexed by the value's position in `values`, not by row, so the
  // output keeps the input order.
  form.values.resize(values.size());
  std::vector<QRect> areas(values.size());
  int baseline = origin.y() + metrics.ascent();
  painter.setPen(look.text);
  painter.drawText(QPoint(left, baseline), "Scheda cliente");
  baseline += lineHeight * 3 / 2;
  for (std::size_t row = 0; row < order.size(); ++row) {
    if (row % 3 == 2) {
      painter.setPen(look.text);
      painter.drawText(QPoint(left, baseline), kFiller[static_cast<int>(row / 3) % kFiller.size()]);
      baseline += lineHeight;
    }
    const PlantedValue& value = values[static_cast<std::size_t>(order[row])];
    painter.setPen(look.secondary);
    painter.drawText(QPoint(left, baseline), value.label);
    painter.setPen(look.text);
    const QPoint at(left + labelWidth, baseline);
    painter.drawText(at, value.text);
    // The value's text box from ascent to descent, with one pixel of margin on every side, is the
    // area later scanned for its ink.
    const QRect area(at.x() - 1, baseline - metrics.ascent() - 1, metrics.horizontalAdvance(value.text) + 2,
                     metrics.ascent() + metrics.descent() + 2);
    areas[static_cast<std::size_t>(order[row])] = area;
    baseline += lineHeight;
  }
  // Painting is finished before inkIn reads the pixels back.
  painter.end();
  for (std::size_t index = 0; index < values.size(); ++index) {
    form.values[index] = {values[index], inkIn(form.image, areas[index], look)};
  }
  return form;
}

// The height allows 17 line heights plus a pixelSize margin above and below; the title, its
// 1.5-line gap and twelve rows take about 13.5, which leaves slack. For 11 px text, 21 x 17 + 22
// gives 379 pixels.
QSize formSize(const QString& family, int pixelSize) {
  QFont font(family);
  font.setPixelSize(pixelSize);
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance("Impostazioni") + metrics.horizontalAdvance("Codice fiscale: ") +
                    metrics.horizontalAdvance("Stato della pratica: in lavorazione (priorita media)") + 6 * pixelSize;
  const int height = static_cast<int>(std::lround(pixelSize * 1.9)) * 17 + 2 * pixelSize;
  return {width, height};
}

// Draws `form` turned by `degrees` and scaled by `scale` onto a canvas just large
// enough, filled with `background`; the values' ink goes along.
Form turned(const Form& form, double degrees, double scale, QColor background) {
  QTransform transform;
  transform.scale(scale, scale);
  transform.rotate(degrees);
  // Mapping the source rectangle gives the turned, scaled bounding box, and the translation added
  // next moves its top-left corner to (0, 0), so no corner is cut off.
  const QRectF bounds = transform.mapRect(QRectF(form.image.rect()));
  transform *= QTransform::fromTranslate(-bounds.left(), -bounds.top());
  Form result;
  // The extra pixel in each direction covers the rounding of the fractional bounding size.
  result.image = QImage(bounds.size().toSize() + QSize(1, 1), QImage::Format_RGB32);
  result.image.fill(background);
  QPainter painter(&result.image);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setTransform(transform);
  painter.drawImage(0, 0, form.image);
  painter.end();
  for (const PlacedValue& placed : form.values) {
    PlacedValue moved{placed.value, {}};
    moved.ink.reserve(placed.ink.size());
    // Ink points go through the same transform as the image, so they stay on the pixels they came
    // from.
    for (const QPointF& point : placed.ink) moved.ink.push_back(transform.map(point));
    result.values.push_back(std::move(moved));
  }
  return result;
}

// Separable Gaussian blur of an RGB32 image.
void blur(QImage& image, double sigma) {
  // The kernel reaches 2.5 sigma, rounded up and at least one pixel; sigma 0.6 gives radius 2 and
  // five taps.
  const int radius = std::max(1, static_cast<int>(std::ceil(sigma * 2.5)));
  std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
  double sum = 0;
  for (int offset = -radius; offset <= radius; ++offset) {
    sum += kernel[static_cast<std::size_t>(offset + radius)] = std::exp(-offset * offset / (2 * sigma * sigma));
  }
  // Normalising the weights to sum 1 keeps overall brightness unchanged.
  for (double& weight : kernel) weight /= sum;
  const int width = image.width();
  const int height = image.height();
  const auto pass = [&](bool horizontal) {
    // Each pass reads from a snapshot, so pixels already written in this pass never feed later
    // ones; samples past an edge repeat the edge pixel.
    const QImage source = image.copy();
    for (int y = 0; y < height; ++y) {
      auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < width; ++x) {
        double red = 0, green = 0, blue = 0;
        for (int offset = -radius; offset <= radius; ++offset) {
          const int sx = horizontal ? std::clamp(x + offset, 0, width - 1) : x;
          const int sy = horizontal ? y : std::clamp(y + offset, 0, height - 1);
          const QRgb pixel = reinterpret_cast<const QRgb*>(source.constScanLine(sy))[sx];
          const double weight = kernel[static_cast<std::size_t>(offset + radius)];
          red += qRed(pixel) * weight;
          green += qGreen(pixel) * weight;
          blue += qBlue(pixel) * weight;
        }
        // Channels are rounded to the nearest integer, and qRgb writes them fully opaque.
        out[x] = qRgb(static_cast<int>(red + 0.5), static_cast<int>(green + 0.5), static_cast<int>(blue + 0.5));
      }
    }
  };
  pass(true);
  pass(false);
}

// Adds Gaussian noise of `sigma` grey levels and a left-to-right light falloff of
// `falloff` (0.1 = the right edge 10% darker).
void expose(QImage& image, double sigma, double falloff, std::mt19937& random) {
  const int width = image.width();
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      // Light falls linearly from 1 at the left column to 1 - falloff at the right; max(1, width -
      // 1) avoids dividing by zero on a one-pixel-wide image.
      const double light = 1.0 - falloff * x / std::max(1, width - 1);
      // One noise value per pixel is added to all three channels, so the noise is grey rather than
      // coloured.
      const double noise = sigma * gaussian(random);
      const auto channel = [&](int value) { return std::clamp(static_cast<int>(value * light + noise + 0.5), 0, 255); };
      row[x] = qRgb(channel(qRed(row[x])), channel(qGreen(row[x])), channel(qBlue(row[x])));
    }
  }
}

// PNG and JPEG cases get the same untransformed drawing; this function does no encoding.
EvaluationImage screenshot(const EvaluationCase& evaluationCase, const std::vector<PlantedValue>& values,
                           std::mt19937& random) {
  const int size = evaluationCase.textSize;
  Form form = drawForm(formSize(evaluationCase.font, size), QPoint(size, size), evaluationCase.font, size,
                       screenLook(evaluationCase.dark), values, random);
  return {std::move(form.image), std::move(form.values)};
}

EvaluationImage photo(const EvaluationCase& evaluationCase, const std::vector<PlantedValue>& values,
                      std::mt19937& random) {
  const int size = evaluationCase.textSize;
  const Look look = screenLook(evaluationCase.dark);
  const Form form =
      drawForm(formSize(evaluationCase.font, size), QPoint(size, size), evaluationCase.font, size, look, values, random);
  // The magnitude is 0.5 to 2.5 degrees, with the sign taken from the parity of one more draw.
  const double degrees = uniform(random, 0.5, 2.5) * (random() % 2 == 0 ? 1 : -1);
  // The margins the turn exposes are filled with the background darkened by darker(115).
  Form shot = turned(form, degrees, uniform(random, 1.0, 1.3), look.background.darker(115));
  blur(shot.image, uniform(random, 0.6, 1.0));
  expose(shot.image, uniform(random, 4, 8), uniform(random, 0.05, 0.2), random);
  return {std::move(shot.image), std::move(shot.values)};
}

EvaluationImage scan(const EvaluationCase& evaluationCase, const std::vector<PlantedValue>& values,
                     std::mt19937& random) {
  const int dpi = evaluationCase.dotsPerInch();
  // A4 in inches: 200 dpi gives a 1654 x 2338 page, and 300 dpi gives 2481 x 3507.
  const QSize page(static_cast<int>(std::lround(8.27 * dpi)), static_cast<int>(std::lround(11.69 * dpi)));
  // Points become pixels at dpi/72 per point: 10 pt at 300 dpi gives 41.67, rounded to 42.
  const int pixelSize = static_cast<int>(std::lround(evaluationCase.textSize * dpi / 72.0));
  const Look look = paperLook();
  // The form starts one inch from the top and left edges.
  const Form form = drawForm(page, QPoint(dpi, dpi), evaluationCase.font, pixelSize, look, values, random);
  Form scanned = turned(form, uniform(random, -1.0, 1.0), 1.0, QColor(235, 235, 235));
  blur(scanned.image, uniform(random, 0.4, 0.7));
  expose(scanned.image, uniform(random, 5, 9), 0.03, random);
  // Dots per inch become dots per metre by dividing by 0.0254; 300 dpi gives 11811.
  scanned.image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  scanned.image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
  return {std::move(scanned.image), std::move(scanned.values)};
}

}  // namespace

QString variantName(Variant variant) {
  switch (variant) {
    case Variant::screenshotPng:
      return "screenshot png";
    case Variant::screenshotJpeg:
      return "screenshot jpeg70";
    case Variant::photo:
      return "photo";
    case Variant::scan200:
      return "scan 200 dpi";
    case Variant::scan300:
      return "scan 300 dpi";
  }
  // Reached only for a value outside the enum.
  return {};
}

// Gives 96 screenshot cases (PNG and JPEG alternating), then 24 photos, then 16 scans; each case's
// index is its position in the list.
std::vector<EvaluationCase> evaluationCases() {
  std::vector<EvaluationCase> cases;
  const auto add = [&](Variant variant, const QString& font, int size, bool dark) {
    cases.push_back({static_cast<int>(cases.size()), variant, font, size, dark});
  };
  for (const QString& font : kFonts) {
    for (int size = 11; size <= 16; ++size) {
      for (bool dark : {false, true}) {
        add(Variant::screenshotPng, font, size, dark);
        add(Variant::screenshotJpeg, font, size, dark);
      }
    }
  }
  for (const QString& font : kFonts) {
    for (int size : {13, 16, 20}) {
      for (bool dark : {false, true}) add(Variant::photo, font, size, dark);
    }
  }
  for (const QString& font : kFonts) {
    for (int points : {8, 10}) {
      add(Variant::scan200, font, points, false);
      add(Variant::scan300, font, points, false);
    }
  }
  return cases;
}

EvaluationImage drawCase(const EvaluationCase& evaluationCase, std::mt19937& random) {
  // The values are drawn before any layout or distortion choice, so a given generator state gives
  // the same sequence of draws in the same order.
  const std::vector<PlantedValue> values = plantedValues(random);
  switch (evaluationCase.variant) {
    case Variant::screenshotPng:
    case Variant::screenshotJpeg:
      return screenshot(evaluationCase, values, random);
    case Variant::photo:
      return photo(evaluationCase, values, random);
    case Variant::scan200:
    case Variant::scan300:
      return scan(evaluationCase, values, random);
  }
  return {};
}

}  // namespace velquin::evaluation

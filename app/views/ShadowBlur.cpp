// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/ShadowBlur.h"

#include <cmath>
#include <vector>

namespace velquin {
namespace {

std::vector<double> kernelFor(double sigma) {
  // The kernel covers ceil(3 sigma) pixels on each side; for example, sigma 1.5 gives reach 5 and
  // 11 taps.
  const int reach = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> kernel(2 * reach + 1);
  double sum = 0;
  for (int i = -reach; i <= reach; ++i) {
    kernel[i + reach] = std::exp(-(i * i) / (2 * sigma * sigma));
    sum += kernel[i + reach];
  }
  // Normalising the weights to sum 1 keeps a fully opaque area at alpha 255 after blurring.
  for (double& k : kernel) {
    k /= sum;
  }
  return kernel;
}

// One pass along rows (`alongRows`) or columns of an alpha plane.
std::vector<double> pass(const std::vector<double>& alpha, int width, int height,
                         const std::vector<double>& kernel, bool alongRows) {
  const int reach = static_cast<int>(kernel.size() / 2);
  std::vector<double> out(alpha.size(), 0.0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double sum = 0;
      for (int k = -reach; k <= reach; ++k) {
        const int sx = alongRows ? x + k : x;
        const int sy = alongRows ? y : y + k;
        // Taps that fall outside the image add nothing, so pixels near the edges blur towards
        // transparent.
        if (sx >= 0 && sx < width && sy >= 0 && sy < height) {
          sum += alpha[static_cast<size_t>(sy) * width + sx] * kernel[k + reach];
        }
      }
      out[static_cast<size_t>(y) * width + x] = sum;
    }
  }
  return out;
}

}  // namespace

void blurAlpha(QImage& image, double sigma) {
  // After conversion every scanline holds 32-bit QRgb values, which the reads and writes below
  // depend on.
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int width = image.width();
  const int height = image.height();
  std::vector<double> alpha(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      // Alpha is kept as doubles so fractions survive between the two passes and are rounded only
      // once.
      alpha[static_cast<size_t>(y) * width + x] = qAlpha(line[x]);
    }
  }
  const std::vector<double> kernel = kernelFor(sigma);
  // A row pass and then a column pass with the same 1-D kernel together make the 2-D Gaussian.
  alpha = pass(pass(alpha, width, height, kernel, true), width, height, kernel, false);
  for (int y = 0; y < height; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      // The blurred alpha is rounded and clamped to 0..255. Colour is written as black, which is
      // already premultiplied for any alpha.
      const int a = static_cast<int>(std::lround(alpha[static_cast<size_t>(y) * width + x]));
      line[x] = qRgba(0, 0, 0, qBound(0, a, 255));
    }
  }
}

}  // namespace velquin

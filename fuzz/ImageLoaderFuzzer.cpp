// SPDX-License-Identifier: GPL-3.0-or-later
// ImageLoader over arbitrary file contents: the frame count, the first and last
// frame at full size and reduced.
//
// Contract: only AnalysisError escapes; the frame count is not negative; a frame
// that loads is not null and within the pixel limit; a frame loaded with a maximum
// has that maximum as its long side, or its full long side when that is smaller.
#include <QImage>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ScratchFile.h"
#include "library/documents/AnalysisError.h"
#include "library/images/ImageLimits.h"
#include "library/images/ImageLoader.h"

namespace {

constexpr int kReducedSide = 64;

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

std::optional<QImage> load(const QString& path, int frame, std::optional<int> maximum) {
  try {
    QImage image = velquin::ImageLoader::load(path, frame, maximum);
    VELQUIN_FUZZ_CHECK(!image.isNull(), "a loaded frame is null");
    VELQUIN_FUZZ_CHECK(qint64{image.width()} * image.height() <= velquin::kMaxFramePixels, "frame over the pixel limit");
    return image;
  } catch (const velquin::AnalysisError&) {
    return std::nullopt;
  }
}

int longSide(const QImage& image) { return std::max(image.width(), image.height()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler(quiet);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString path = QString::fromStdString(velquin::fuzz::writeScratchFile("image", data, size).string());
  const int frames = velquin::ImageLoader::frameCount(path);
  VELQUIN_FUZZ_CHECK(frames >= 0, "negative frame count");
  for (const int frame : {0, std::max(frames - 1, 0)}) {
    const std::optional<QImage> reduced = load(path, frame, kReducedSide);
    const std::optional<QImage> full = load(path, frame, std::nullopt);
    if (reduced && full) {
      VELQUIN_FUZZ_CHECK(longSide(*reduced) == std::min(kReducedSide, longSide(*full)), "reduced frame has another size");
    }
    if (frames <= 1) break;
  }
  return 0;
}

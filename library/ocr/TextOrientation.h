// SPDX-License-Identifier: GPL-3.0-or-later
// Which way up the text of a page stands, from the engine's orientation and
// script detection (the "osd" language data).
//
// Orientation detection looks at the shapes of a sample of the page's letters,
// which costs a fraction of a reading, and tells a page turned by a quarter or a
// half turn from an upright one; a second reading at every turn would cost up to
// three readings for every picture, text or not. Tesseract reads text that stands
// sideways as vertical lines whose letters have no boxes of their own, so such a
// page has to be turned before it is read, not recognised after a poor reading.
//
// estimate() gives, for an 8-bit grey page (dark text on light), the clockwise
// turn in degrees (0, 90, 180 or 270) that stands its text upright and the
// detector's confidence in it (Tesseract's scale: above kConfident is sure, a
// single turned line of text scores about 0.5 to 1, and below kWorthChecking the
// turn is noise: upright lines score so); nothing when the page holds too few
// letters to judge or the detector is unavailable. isAvailable() is false when
// the data folder holds no usable osd.traineddata: every page then reads as
// upright. The detection runs on the calling thread alone (OneThreadPerEngine),
// like every reading. Not thread-safe: one caller at a time, like the engine that
// owns it.
#pragma once

#include <QImage>
#include <QString>
#include <memory>
#include <optional>

namespace tesseract {
class TessBaseAPI;
}

namespace velquin {

class TextOrientation {
 public:
  static constexpr float kConfident = 2.0f;
  static constexpr float kWorthChecking = 0.3f;

  struct Estimate {
    int uprightDegrees = 0;
    float confidence = 0;
  };

  explicit TextOrientation(const QString& dataFolder);
  ~TextOrientation();
  TextOrientation(const TextOrientation&) = delete;
  TextOrientation& operator=(const TextOrientation&) = delete;

  bool isAvailable() const { return api_ != nullptr; }

  std::optional<Estimate> estimate(const QImage& grey, int sourceResolution);

 private:
  std::unique_ptr<tesseract::TessBaseAPI> api_;
};

}  // namespace velquin

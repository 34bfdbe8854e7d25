// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/TextOrientation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <tesseract/baseapi.h>

#include <string>
#include <vector>

#include "library/ocr/EngineThreads.h"

namespace velquin {

TextOrientation::TextOrientation(const QString& dataFolder) {
  // Without the osd data file, api_ stays null, so isAvailable() is false and estimate() gives
  // nothing.
  if (!QFileInfo(QDir(dataFolder).filePath("osd.traineddata")).isFile()) return;
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  // Debug output goes to /dev/null: the variable is set on the API and also passed among Init's
  // variables.
  api->SetVariable("debug_file", "/dev/null");
  std::vector<std::string> names{"debug_file"};
  std::vector<std::string> values{"/dev/null"};
  const std::string path = QFile::encodeName(QDir(dataFolder).absolutePath()).toStdString();
  // A failed Init leaves api_ null; the local unique_ptr then destroys the half-made API.
  if (api->Init(path.c_str(), "osd", tesseract::OEM_TESSERACT_ONLY, nullptr, 0, &names, &values, false) != 0) {
    return;
  }
  api->SetPageSegMode(tesseract::PSM_OSD_ONLY);
  api_ = std::move(api);
}

TextOrientation::~TextOrientation() {
  if (api_) api_->End();
}

std::optional<TextOrientation::Estimate> TextOrientation::estimate(const QImage& grey, int sourceResolution) {
  if (!api_ || grey.isNull() || grey.format() != QImage::Format_Grayscale8) return std::nullopt;
  // Hands over the pixels without copying, one byte per pixel with the image's own row stride;
  // `grey` must outlive the detection up to Clear().
  api_->SetImage(grey.constBits(), grey.width(), grey.height(), 1, static_cast<int>(grey.bytesPerLine()));
  api_->SetSourceResolution(sourceResolution);
  int clockwise = 0;
  float confidence = 0;
  const char* script = nullptr;
  float scriptConfidence = 0;
  const OneThreadPerEngine oneThread;
  const bool found = api_->DetectOrientationScript(&clockwise, &confidence, &script, &scriptConfidence);
  // Clear runs before the result is checked, so the image is released on both paths.
  api_->Clear();
  if (!found) return std::nullopt;
  // Reverses the sense of the detector's angle: 90 gives 270, 270 gives 90, and 0 stays 0 through
  // % 360.
  return Estimate{(360 - clockwise) % 360, confidence};
}

}  // namespace velquin

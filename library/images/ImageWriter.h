// SPDX-License-Identifier: GPL-3.0-or-later
// Encodes frames into the bytes of a PNG, JPEG, BMP, TIFF or GIF file, in memory.
//
// Nothing but pixels reaches the output: every frame is copied into a fresh image
// without text keys or colour space before encoding, and no encoder is given any
// metadata. PNG, JPEG and BMP hold one frame (JPEG at the given quality); TIFF
// holds one LZW-compressed directory per frame with no Software, DateTime or Artist
// tag; GIF holds one image per frame, each with its own quantized palette that
// always contains pure black, a Graphics Control Extension with the frame's delay,
// a NETSCAPE2.0 loop block when a loop count is given, and no comment. Frames with
// alpha keep it in PNG, TIFF and GIF (GIF: a transparent index, disposal 2);
// JPEG and BMP frames are put on white. Failures throw ImageEncodingError; after a
// failure the writer yields nothing. Not thread-safe.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "library/images/ImageOutput.h"

namespace velquin {

class ImageEncodingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ImageWriter {
 public:
  // Whether `mimeType` is one of the five encodable types.
  static bool canEncode(const QString& mimeType);

  // One frame encoded as `mimeType` with that type's destination properties.
  static QByteArray encode(const QImage& image, const QString& mimeType);

  // `gifLoopCount` is written (as a NETSCAPE2.0 block) only for GIF.
  ImageWriter(const QString& mimeType, EncoderProperties properties,
              std::optional<int> gifLoopCount = std::nullopt);
  ~ImageWriter();
  ImageWriter(const ImageWriter&) = delete;
  ImageWriter& operator=(const ImageWriter&) = delete;

  // `gifDelaySeconds` is used for GIF only.
  void addFrame(const QImage& frame, double gifDelaySeconds = GifInfo::kDefaultDelay);

  // The encoded file; throws when no frame was added.
  QByteArray finish();

 private:
  QString type_;
  EncoderProperties properties_;
  std::optional<int> gifLoopCount_;
  std::vector<QImage> singleFrame_;
  class TiffSink;
  class GifSink;
  std::unique_ptr<TiffSink> tiff_;
  std::unique_ptr<GifSink> gif_;
  bool finished_ = false;
};

}  // namespace velquin

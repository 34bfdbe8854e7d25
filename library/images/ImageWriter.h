// SPDX-License-Identifier: GPL-3.0-or-later
// Encodes frames into the bytes of a PNG, JPEG, BMP, TIFF or GIF file, in memory.
//
// Nothing but pixels reaches the output: every frame is encoded from an image of
// its pixels alone, without text keys or colour space, and no encoder is given
// any metadata. A frame already in the format its encoder reads is not copied
// for this: the writer reads its pixels where they are, keeping the frame alive
// until finish(). The copy declares the `density` given, in dots per metre (the
// original's, ImageDensity::declared), or none when none is given (a GIF
// declares none either way). PNG, JPEG and BMP hold one frame (JPEG at the given quality); TIFF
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
#include <QSize>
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
              std::optional<int> gifLoopCount = std::nullopt, std::optional<QSize> density = std::nullopt);
  ~ImageWriter();
  ImageWriter(const ImageWriter&) = delete;
  ImageWriter& operator=(const ImageWriter&) = delete;

  // `gifDelaySeconds` is used for GIF only. A frame handed over (moved in) and
  // held by no one else is converted for its encoder in place where it can be.
  void addFrame(QImage frame, double gifDelaySeconds = GifInfo::kDefaultDelay);

  // The encoded file; throws when no frame was added.
  QByteArray finish();

 private:
  QString type_;
  EncoderProperties properties_;
  std::optional<int> gifLoopCount_;
  std::optional<QSize> density_;
  std::vector<QImage> singleFrame_;
  class TiffSink;
  class GifSink;
  std::unique_ptr<TiffSink> tiff_;
  std::unique_ptr<GifSink> gif_;
  bool finished_ = false;
};

}  // namespace velquin

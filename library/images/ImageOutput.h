// SPDX-License-Identifier: GPL-3.0-or-later
// The format of a redacted image copy and the encoder values that go with it.
//
// A copy keeps the original's format when that format conforms (equal canonical
// MIME name, or inheriting it) to one of the kept formats PNG, JPEG, TIFF, GIF and
// BMP, tried in that order; otherwise it is JPEG when the original is opaque and a
// lossy photo format (WebP, HEIF, HEIC, AVIF) or of no known type, and PNG in every
// other case (alpha, or any other format a reader decodes: ICO, XPM, TGA, PNM,
// WBMP, ...). Only PNG, TIFF and GIF copies keep an alpha channel. Types are canonical
// MIME names. Everything here is a pure value or a read-only query of a file; the
// tables are built once and only read afterwards.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "library/images/GifInfo.h"

namespace velquin {

// What the encoder receives with every frame of a given output type.
struct EncoderProperties {
  std::optional<int> jpegQuality;       // 0...100
  std::optional<int> tiffCompression;   // TIFF compression tag value

  friend bool operator==(const EncoderProperties&, const EncoderProperties&) = default;
};

struct ImageOutput {
  QString type;
  bool keepsSourceFormat = false;
  bool keepsAlpha = false;

  // `originalType` is the original's MIME name (aliases are resolved).
  ImageOutput(const QString& originalType, bool originalHasAlpha);

  // "image/png", "image/jpeg", "image/tiff", "image/gif", "image/bmp", in this order.
  static const QStringList& keptFormats();

  // Whether image 0 of the file's format carries an alpha channel (for formats
  // whose decoder tells only after decoding, such as GIF with a transparent index,
  // whether decoded image 0 has one); false when the file cannot be opened as an
  // image or is over the pixel limit.
  static bool hasAlpha(const QString& path);

  // JPEG: quality 90; TIFF: LZW compression (5); other types: none.
  EncoderProperties destinationProperties() const;

  // The loop count and per-frame delays of a GIF file; nothing when it cannot be
  // read as a GIF.
  static std::optional<GifAnimation> gifAnimation(const QString& path);

  // The loop count to write: the original's, or 0 (loop forever) without one.
  static int gifFileProperties(std::optional<int> loopCount);

  // The delay in seconds to write for frame `index`: its delay in `delays`, or
  // 0.1 s when the list has none for it.
  static double gifFrameProperties(std::size_t index, const std::vector<double>& delays);

  friend bool operator==(const ImageOutput&, const ImageOutput&) = default;
};

}  // namespace velquin

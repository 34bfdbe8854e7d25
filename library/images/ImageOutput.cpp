// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/images/ImageOutput.h"

#include <QImageReader>
#include <QMimeDatabase>

#include "library/images/DecodedFrame.h"
#include "library/images/HeifImage.h"
#include "library/images/ImageLimits.h"

namespace velquin {

namespace {

bool conformsTo(const QMimeType& type, const QString& kept) {
  return type.isValid() && (type.name() == kept || type.inherits(kept));
}

// Lossy photo formats (and data of no known type) lose nothing more as JPEG; every
// other format (icons, pixmaps, TGA, PNM, ...) holds drawn pixels that PNG keeps
// exactly.
bool isPhotoFormat(const QMimeType& type) {
  if (!type.isValid() || type.isDefault()) return true;
  for (const char* photo : {"image/webp", "image/heif", "image/heic", "image/avif"}) {
    if (conformsTo(type, QString::fromLatin1(photo))) return true;
  }
  return false;
}

}  // namespace

ImageOutput::ImageOutput(const QString& originalType, bool originalHasAlpha) {
  const QMimeType original = QMimeDatabase().mimeTypeForName(originalType);
  for (const QString& kept : keptFormats()) {
    if (conformsTo(original, kept)) {
      type = kept;
      keepsSourceFormat = true;
      break;
    }
  }
  if (!keepsSourceFormat) {
    type = originalHasAlpha || !isPhotoFormat(original) ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
  }
  keepsAlpha = originalHasAlpha && (type == QLatin1String("image/png") || type == QLatin1String("image/tiff") ||
                                    type == QLatin1String("image/gif"));
}

const QStringList& ImageOutput::keptFormats() {
  static const QStringList formats{QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
                                   QStringLiteral("image/tiff"), QStringLiteral("image/gif"),
                                   QStringLiteral("image/bmp")};
  return formats;
}

bool ImageOutput::hasAlpha(const QString& path) {
  if (auto heifAlpha = HeifImage::hasAlpha(path)) return *heifAlpha;
  ensureDecoderLimits();
  QImageReader reader(path);
  if (!reader.canRead()) return false;
  // JPEG has no alpha channel. Its decoder also answers a damaged header with an
  // unset format, whose value depends on what the process did before, so it is never
  // asked.
  if (reader.format() == "jpeg") return false;
  // Other decoders may answer a damaged file with a value outside the enumeration:
  // such a file cannot be read as an image.
  const int format = reader.imageFormat();
  if (format < QImage::Format_Invalid || format >= QImage::NImageFormats) return false;
  if (format != QImage::Format_Invalid) {
    return QImage::toPixelFormat(QImage::Format(format)).alphaUsage() == QPixelFormat::UsesAlpha;
  }
  // Some decoders (GIF) only know the format once image 0 is decoded.
  if (exceedsPixelLimit(reader)) return false;
  return reader.read().hasAlphaChannel();
}

EncoderProperties ImageOutput::destinationProperties() const {
  EncoderProperties properties;
  if (type == QLatin1String("image/jpeg")) properties.jpegQuality = 90;
  if (type == QLatin1String("image/tiff")) properties.tiffCompression = 5;
  return properties;
}

std::optional<GifAnimation> ImageOutput::gifAnimation(const QString& path) {
  return GifInfo::readFile(path);
}

int ImageOutput::gifFileProperties(std::optional<int> loopCount) { return loopCount.value_or(0); }

double ImageOutput::gifFrameProperties(std::size_t index, const std::vector<double>& delays) {
  return index < delays.size() ? delays[index] : GifInfo::kDefaultDelay;
}

}  // namespace velquin

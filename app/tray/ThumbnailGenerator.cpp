// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray/ThumbnailGenerator.h"

#include <QFile>
#include <QRunnable>

#include "app/tray/TextThumbnail.h"
#include "library/analysis/TextFileReader.h"
#include "library/documents/FileKinds.h"
#include "library/documents/QtFileName.h"
#include "library/pdf/ChildPageRenderer.h"

namespace velquin {
namespace {

// Bounds of every picture: the renderer is asked for this width on the long side, and whatever is
// still larger than both bounds allow is scaled to fit inside them.
constexpr int thumbnailWidth = 360;
constexpr int thumbnailHeight = 300;

std::optional<QImage> pageThumbnail(const QString& path, SupportedFileKind kind) {
  // A PDF page is drawn in a render child that ends with the request.
  std::optional<QImage> image = ChildPageRenderer().thumbnail(path, kind, 0, thumbnailWidth);
  // A failed render and an empty image both count as no thumbnail, so the caller falls back at
  // once.
  if (!image || image->isNull()) {
    return std::nullopt;
  }
  // Example: a portrait page rendered at 240x360 is too tall and becomes 200x300 with its aspect
  // kept, while a 360x200 landscape page passes unchanged.
  if (image->width() > thumbnailWidth || image->height() > thumbnailHeight) {
    *image = image->scaled(thumbnailWidth, thumbnailHeight, Qt::KeepAspectRatio,
                           Qt::SmoothTransformation);
  }
  return image;
}

std::optional<QImage> textThumbnail(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  // One byte past the limit is read so that the size alone tells whether the file goes on beyond
  // the part shown.
  const QByteArray bytes = file.read(textThumbnailBytes + 1);
  // A read error gives nothing rather than a page drawn from partial bytes.
  if (file.error() != QFile::NoError) {
    return std::nullopt;
  }
  // `truncated` tells textHead that the kept bytes are not the file's end.
  const bool truncated = bytes.size() > textThumbnailBytes;
  return textPage(decodeText(textHead(bytes.left(textThumbnailBytes), truncated)));
}

}  // namespace

std::optional<QImage> makeThumbnail(const std::filesystem::path& path) {
  const std::optional<SupportedFileKind> kind = FileKinds::forPath(path);
  if (!kind) {
    return std::nullopt;
  }
  const QtFileName name(path);
  switch (*kind) {
    case SupportedFileKind::image:
    case SupportedFileKind::pdf:
      return pageThumbnail(name.text(), *kind);
    case SupportedFileKind::text:
      return textThumbnail(name.text());
    case SupportedFileKind::word:
    case SupportedFileKind::spreadsheet:
      return std::nullopt;
  }
  // Reached only for a kind value outside the listed enumerators.
  return std::nullopt;
}

FileThumbnailGenerator::FileThumbnailGenerator() {
  pool_.setMaxThreadCount(2);
}

FileThumbnailGenerator::~FileThumbnailGenerator() {
  // Blocks until every started request has run its callback, so no task runs after the pool is
  // gone.
  pool_.waitForDone();
}

void FileThumbnailGenerator::request(const std::filesystem::path& path, Done done) {
  // The task holds its own path and callback; done runs on a pool thread, so it must hand the
  // result to whatever thread needs it.
  pool_.start([path, done = std::move(done)] { done(makeThumbnail(path)); });
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// HEIF and AVIF files read through libheif.
//
// A HeifImage holds one parsed file. Its images are the primary image followed by
// the other top-level images in file order; thumbnails, alpha and depth images are
// not images of their own. libheif applies the file's rotation and mirroring, so
// decoded frames are upright. decode() refuses images without a stored size or above
// kMaxFramePixels (from the stored size, before decoding) and coded pictures with a side beyond the
// stored size (before the decoder allocates them), and returns ARGB32_Premultiplied for images
// with alpha, RGB32 otherwise. Every failure throws AnalysisError::unreadable.
// Not thread-safe; one instance per caller.
#pragma once

#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

struct heif_context;

namespace velquin {

class HeifImage {
 public:
  // Whether the file starts like a HEIF or AVIF file libheif can read.
  static bool isHeif(const QString& path);

  // Whether image 0 carries alpha; nothing when the file is not a HEIF file.
  static std::optional<bool> hasAlpha(const QString& path);

  explicit HeifImage(const QString& path);
  ~HeifImage();
  HeifImage(const HeifImage&) = delete;
  HeifImage& operator=(const HeifImage&) = delete;

  int imageCount() const { return static_cast<int>(imageIds_.size()); }
  bool imageHasAlpha(int index) const;
  QImage decode(int index) const;

 private:
  std::unique_ptr<heif_context, void (*)(heif_context*)> context_;
  std::vector<std::uint32_t> imageIds_;
};

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/images/HeifImage.h"

#include <QFile>
#include <libheif/heif.h>

#include <algorithm>
#include <cstring>

#include "library/documents/AnalysisError.h"
#include "library/images/ImageLimits.h"

namespace velquin {

namespace {

// The ceiling for any side given to libheif's image size limit.
constexpr int kMaxSide = 1 << 16;
// With this allowance, a stored side of 1000 lets the coded picture have sides up to 1128.
constexpr int kCodedPadding = 128;

// These deleters let unique_ptr release handles and decoded images on every exit, including the
// throws below.
struct HandleDeleter {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using DecodedImage = std::unique_ptr<heif_image, ImageDeleter>;

// Turns a libheif failure into AnalysisError. The returned handle is released when its owner goes
// out of scope.
Handle openHandle(heif_context* context, std::uint32_t id) {
  heif_image_handle* handle = nullptr;
  if (heif_context_get_image_handle(context, id, &handle).code != heif_error_Ok) {
    throw AnalysisError::unreadable();
  }
  return Handle(handle);
}

}  // namespace

bool HeifImage::isHeif(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(64);
  if (head.size() < 12) return false;
  // Only files libheif both recognises and supports count. Recognised but unsupported files go to
  // the Qt readers.
  return heif_check_filetype(reinterpret_cast<const std::uint8_t*>(head.constData()),
                             static_cast<int>(head.size())) == heif_filetype_yes_supported;
}

std::optional<bool> HeifImage::hasAlpha(const QString& path) {
  if (!isHeif(path)) return std::nullopt;
  try {
    HeifImage image(path);
    // A file recognised as HEIF that then fails to parse gives false, not nothing.
    return image.imageCount() > 0 && image.imageHasAlpha(0);
  } catch (const AnalysisError&) {
    return false;
  }
}

HeifImage::HeifImage(const QString& path) : context_(heif_context_alloc(), heif_context_free) {
  if (!context_) throw AnalysisError::unreadable();
  // Bounds the sides libheif accepts while parsing. decode() later lowers this per image.
  heif_context_set_maximum_image_size_limit(context_.get(), kMaxSide);
  const QByteArray encodedPath = QFile::encodeName(path);
  if (heif_context_read_from_file(context_.get(), encodedPath.constData(), nullptr).code != heif_error_Ok) {
    throw AnalysisError::unreadable();
  }
  heif_item_id primary = 0;
  if (heif_context_get_primary_image_ID(context_.get(), &primary).code != heif_error_Ok) {
    throw AnalysisError::unreadable();
  }
  const int count = heif_context_get_number_of_top_level_images(context_.get());
  // A negative count is treated as 0. The list call may return fewer IDs, so ids is shrunk to what
  // was listed.
  std::vector<heif_item_id> ids(static_cast<std::size_t>(std::max(count, 0)));
  const int listed = heif_context_get_list_of_top_level_image_IDs(context_.get(), ids.data(), count);
  ids.resize(static_cast<std::size_t>(std::max(listed, 0)));
  // The primary image goes first and is skipped among the listed IDs. Index 0 is therefore always
  // the primary, and it appears once.
  imageIds_.push_back(primary);
  for (heif_item_id id : ids) {
    if (id != primary) imageIds_.push_back(id);
  }
}

HeifImage::~HeifImage() = default;

bool HeifImage::imageHasAlpha(int index) const {
  if (index < 0 || index >= imageCount()) throw AnalysisError::unreadable();
  // Opens a fresh handle for each query, released at the end of this statement.
  return heif_image_handle_has_alpha_channel(openHandle(context_.get(), imageIds_[index]).get()) != 0;
}

QImage HeifImage::decode(int index) const {
  if (index < 0 || index >= imageCount()) throw AnalysisError::unreadable();
  const Handle handle = openHandle(context_.get(), imageIds_[index]);
  const int storedWidth = heif_image_handle_get_ispe_width(handle.get());
  const int storedHeight = heif_image_handle_get_ispe_height(handle.get());
  // Every coded image carries its stored size; without one, nothing bounds the
  // decoder's allocation.
  if (storedWidth <= 0 || storedHeight <= 0 || qint64{storedWidth} * storedHeight > kMaxFramePixels) {
    throw AnalysisError::unreadable();
  }
  // The coded stream may declare a far larger picture than the stored size; the
  // decoder refuses any side beyond the stored one (plus coding-block padding)
  // before it allocates the picture.
  const int storedSide = std::max(storedWidth, storedHeight);
  // The limit is set on the context, so each decode replaces it. A stored side of 4000 gives 4128,
  // and one of 65500 is capped at 65536.
  heif_context_set_maximum_image_size_limit(
      context_.get(), std::min(storedSide + kCodedPadding, kMaxSide));

  const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
  heif_image* decodedRaw = nullptr;
  const heif_error error =
      heif_decode_image(handle.get(), &decodedRaw, heif_colorspace_RGB,
                        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
  // Wrapped before the error check, so an image returned together with an error is still released.
  const DecodedImage decoded(decodedRaw);
  if (error.code != heif_error_Ok || !decoded) throw AnalysisError::unreadable();

  const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
  const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
  // The decoded size can differ from the stored size, so the pixel limit is checked again on what
  // was actually produced.
  if (plane == nullptr || width <= 0 || height <= 0 || qint64{width} * height > kMaxFramePixels) {
    throw AnalysisError::unreadable();
  }
  QImage image(width, height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  if (image.isNull()) throw AnalysisError::unreadable();
  // Copied row by row, because libheif's stride and QImage's aligned scan lines may each be wider
  // than the pixel bytes.
  const auto rowBytes = static_cast<std::size_t>(width) * (alpha ? 4 : 3);
  for (int row = 0; row < height; ++row) {
    std::memcpy(image.scanLine(row), plane + static_cast<std::ptrdiff_t>(row) * stride, rowBytes);
  }
  if (alpha && heif_image_handle_is_premultiplied_alpha(handle.get())) {
    // Relabels the pixels without converting them, since they are already premultiplied. Otherwise
    // they are treated as straight alpha.
    image.reinterpretAsFormat(QImage::Format_RGBA8888_Premultiplied);
  }
  // This conversion yields the same two formats finishDecodedFrame() produces.
  return image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/images/JpegEncoder.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>

namespace velquin::JpegEncoder {

namespace {

// The rows of Format_RGB32 as they lie in memory.
constexpr J_COLOR_SPACE kRgb32Layout = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
// Frames with either side above this bound are refused before the encoder is created.
constexpr int kMaxSide = 65500;

// An encoder error leaves the library through a jump back to encode().
struct ErrorExit {
  jpeg_error_mgr manager;
  // Filled by setjmp in compress(). jumpOut returns to it when libjpeg reports a fatal error.
  std::jmp_buf jump;
};

// libjpeg's error_exit must not return. The cast works because the manager is ErrorExit's first
// member, which info->err points to.
[[noreturn]] void jumpOut(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1);
}

void setDensity(jpeg_compress_struct& info, const QImage& image) {
  const int perMetreX = image.dotsPerMeterX();
  const int perMetreY = image.dotsPerMeterY();
  const double inchX = perMetreX * 2.54 / 100.0;
  const double inchY = perMetreY * 2.54 / 100.0;
  const double centimetreX = perMetreX / 100.0;
  const double centimetreY = perMetreY / 100.0;
  const double offInches = std::abs(inchX - std::round(inchX)) + std::abs(inchY - std::round(inchY));
  const double offCentimetres =
      (std::abs(centimetreX - std::round(centimetreX)) + std::abs(centimetreY - std::round(centimetreY))) * 2.54;
  if (offInches < offCentimetres) {
    info.density_unit = 1;
    info.X_density = static_cast<UINT16>(std::lround(inchX));
    info.Y_density = static_cast<UINT16>(std::lround(inchY));
  } else {
    info.density_unit = 2;
    info.X_density = static_cast<UINT16>((perMetreX + 50) / 100);
    info.Y_density = static_cast<UINT16>((perMetreY + 50) / 100);
  }
}

// Compresses `pixels` (Format_RGB32) into `*output`, a buffer the encoder
// allocates; false after an encoder error. Only plain values live in this frame,
// so the jump back skips no destructor.
bool compress(const QImage& pixels, int quality, const RowsEncoded& rowsEncoded, unsigned char** output,
              unsigned long* size) {
  jpeg_compress_struct info;
  ErrorExit error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jumpOut;
  // A longjmp lands here: the partly built compressor is destroyed and false is returned. The
  // output buffer is left for the caller to free.
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, output, size);
  info.image_width = static_cast<JDIMENSION>(pixels.width());
  info.image_height = static_cast<JDIMENSION>(pixels.height());
  info.input_components = 4;
  info.in_color_space = kRgb32Layout;
  // Defaults must be set after the input colour space, since jpeg_set_defaults derives settings
  // from it. The density and quality that follow override those defaults.
  jpeg_set_defaults(&info);
  setDensity(info, pixels);
  // TRUE forces baseline-compatible quantisation values.
  jpeg_set_quality(&info, std::clamp(quality, 0, 100), TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPLE*>(pixels.constScanLine(static_cast<int>(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
    const int done = static_cast<int>(info.next_scanline);
    // For example, with a height of 130 the callback receives 64, 128 and then 130.
    if (rowsEncoded && (done % kRowBand == 0 || done == pixels.height())) rowsEncoded(done);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

QByteArray encode(const QImage& image, int quality, const RowsEncoded& rowsEncoded) {
  if (image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide) return {};
  const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  if (pixels.isNull()) return {};
  unsigned char* output = nullptr;
  unsigned long size = 0;
  const bool compressed = compress(pixels, quality, rowsEncoded, &output, &size);
  QByteArray bytes;
  if (compressed) bytes = QByteArray(reinterpret_cast<const char*>(output), static_cast<qsizetype>(size));
  // The buffer is freed on every path, including after an error, and freeing a null pointer does
  // nothing.
  std::free(output);
  return bytes;
}

}  // namespace velquin::JpegEncoder

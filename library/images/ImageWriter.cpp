// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/images/ImageWriter.h"

#include "library/images/ImageDensity.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <gif_lib.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace velquin {

namespace {

// GIF stores each side in 16 bits, so a frame wider or taller than this cannot be described at
// all.
constexpr int kGifMaxSide = 65535;
// Each frame's 256-entry palette is laid out as quantized colours in 0...253, this fixed black
// entry at 254 and the transparent entry at 255, which is why the quantizer is asked for 254
// colours.
constexpr int kGifBlackIndex = 254;
constexpr int kGifTransparentIndex = 255;
constexpr int kGifQuantizedColors = 254;

// The pixels of `source` in `format` and nothing else: no text keys, no colour
// space, default density. `owner` is given the image that holds those pixels and
// must outlive the result, which only reads them. A frame already in the format,
// or converted in place (its pixel size unchanged and no one else holding it),
// is not copied.
QImage barePixels(QImage source, QImage::Format format, QImage& owner) {
  // convertTo may reuse the buffer when the frame is unshared and the pixel size stays the same. A
  // failed allocation leaves a null image, which the check below turns into an error.
  source.convertTo(format);
  owner = std::move(source);
  if (owner.isNull() || owner.format() != format) throw ImageEncodingError("cannot allocate the frame");
  // A QImage built over const bits borrows owner's buffer without owning it. Being freshly
  // constructed, it carries no text keys, no colour space and default density.
  return QImage(owner.constBits(), owner.width(), owner.height(), owner.bytesPerLine(), format);
}

// Opaque frames only need conversion. A frame with alpha is painted over a white RGB32 canvas, so
// transparent areas come out white in JPEG and BMP. owner shares the canvas so the caller holds
// the same lifetime contract as with barePixels.
QImage onWhite(QImage frame, QImage& owner) {
  if (!frame.hasAlphaChannel()) return barePixels(std::move(frame), QImage::Format_RGB32, owner);
  QImage canvas(frame.size(), QImage::Format_RGB32);
  if (canvas.isNull()) throw ImageEncodingError("cannot allocate the frame");
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  painter.drawImage(0, 0, frame);
  painter.end();
  owner = canvas;
  return canvas;
}

// Encodes into an in-memory QByteArray through QBuffer. Quality is set only when given, so PNG and
// BMP keep the writer's default. A failed write throws with Qt's error text.
QByteArray encodeWithQt(const QImage& frame, const char* format, std::optional<int> quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality) writer.setQuality(*quality);
  if (!writer.write(frame)) throw ImageEncodingError(writer.errorString().toStdString());
  return bytes;
}

}  // namespace

// Writes TIFF directories into a growing memory buffer through libtiff's client I/O.
class ImageWriter::TiffSink {
 public:
  // `this` is passed as the client handle, so every callback below reaches this sink's buffer and
  // cursor. If opening fails, the constructor throws and no TIFF handle exists to close.
  TiffSink(int compression, std::optional<QSize> density) : compression_(compression), density_(density) {
    tiff_ = TIFFClientOpen("memory", "w", this, &TiffSink::readProc, &TiffSink::writeProc, &TiffSink::seekProc,
                           &TiffSink::closeProc, &TiffSink::sizeProc, nullptr, nullptr);
    if (tiff_ == nullptr) throw ImageEncodingError("cannot start the TIFF encoder");
  }
  ~TiffSink() {
    if (tiff_ != nullptr) TIFFClose(tiff_);
  }

  // Each call writes one complete directory. RGBA8888 and RGB888 lay out 8-bit samples in R, G,
  // B(, A) byte order, which matches PHOTOMETRIC_RGB with contiguous planar configuration.
  void add(QImage frame) {
    const bool alpha = frame.hasAlphaChannel();
    QImage owner;
    const QImage pixels = barePixels(std::move(frame), alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888, owner);
    const auto width = static_cast<std::uint32_t>(pixels.width());
    const auto height = static_cast<std::uint32_t>(pixels.height());
    const std::uint16_t samples = alpha ? 4 : 3;
    bool ok = TIFFSetField(tiff_, TIFFTAG_IMAGEWIDTH, width) && TIFFSetField(tiff_, TIFFTAG_IMAGELENGTH, height) &&
              TIFFSetField(tiff_, TIFFTAG_SAMPLESPERPIXEL, samples) &&
              TIFFSetField(tiff_, TIFFTAG_BITSPERSAMPLE, std::uint16_t{8}) &&
              TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
              TIFFSetField(tiff_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tiff_, TIFFTAG_COMPRESSION, compression_) &&
              TIFFSetField(tiff_, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff_, 0));
    // density_ is in dots per metre, so dividing by 100 gives dots per centimetre to match
    // RESUNIT_CENTIMETER. For example, 3780 becomes 37.8.
    if (ok && density_) {
      ok = TIFFSetField(tiff_, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER) &&
           TIFFSetField(tiff_, TIFFTAG_XRESOLUTION, static_cast<float>(density_->width() / 100.0)) &&
           TIFFSetField(tiff_, TIFFTAG_YRESOLUTION, static_cast<float>(density_->height() / 100.0));
    }
    // RGBA8888 is not premultiplied, so the alpha sample is declared unassociated.
    if (ok && alpha) {
      const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
      ok = TIFFSetField(tiff_, TIFFTAG_EXTRASAMPLES, std::uint16_t{1}, extra);
    }
    // libtiff takes a non-const row pointer, hence the const_cast. The loop stops at the first
    // failed row.
    for (std::uint32_t row = 0; ok && row < height; ++row) {
      ok = TIFFWriteScanline(tiff_, const_cast<uchar*>(pixels.constScanLine(static_cast<int>(row))), row, 0) >= 0;
    }
    // TIFFWriteDirectory closes this directory, so the next add() starts a new one.
    if (!ok || !TIFFWriteDirectory(tiff_)) throw ImageEncodingError("cannot write the TIFF frame");
  }

  // tiff_ is cleared before closing, so the destructor does not close the handle a second time.
  // TIFFClose flushes pending data through writeProc before bytes_ is returned.
  QByteArray finish() {
    TIFF* tiff = std::exchange(tiff_, nullptr);
    TIFFClose(tiff);
    return bytes_;
  }

 private:
  static TiffSink* self(thandle_t handle) { return static_cast<TiffSink*>(handle); }
  // Reads from the shared cursor. Fewer bytes are returned near the end, and none when the cursor
  // lies past the end; in either case the cursor still advances by the count returned.
  static tmsize_t readProc(thandle_t handle, void* data, tmsize_t size) {
    TiffSink* sink = self(handle);
    const qint64 available = std::max<qint64>(0, sink->bytes_.size() - sink->position_);
    const qint64 count = std::min<qint64>(available, size);
    if (count > 0) std::memcpy(data, sink->bytes_.constData() + sink->position_, static_cast<std::size_t>(count));
    sink->position_ += count;
    return static_cast<tmsize_t>(count);
  }
  // Writes overwrite in place, or grow the buffer. Any gap left by a seek past the end is filled
  // with zeros.
  static tmsize_t writeProc(thandle_t handle, void* data, tmsize_t size) {
    TiffSink* sink = self(handle);
    const qint64 end = sink->position_ + size;
    if (end > sink->bytes_.size()) sink->bytes_.resize(end, '\0');
    std::memcpy(sink->bytes_.data() + sink->position_, data, static_cast<std::size_t>(size));
    sink->position_ = end;
    return size;
  }
  // SEEK_SET uses base 0. SEEK_CUR and SEEK_END offset from the cursor and from the buffer size.
  static toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
    TiffSink* sink = self(handle);
    qint64 base = 0;
    if (whence == SEEK_CUR) base = sink->position_;
    if (whence == SEEK_END) base = sink->bytes_.size();
    sink->position_ = base + static_cast<qint64>(offset);
    return static_cast<toff_t>(sink->position_);
  }
  // Nothing to release: the buffer belongs to the sink and outlives the TIFF handle.
  static int closeProc(thandle_t) { return 0; }
  static toff_t sizeProc(thandle_t handle) { return static_cast<toff_t>(self(handle)->bytes_.size()); }

  int compression_;
  std::optional<QSize> density_;
  TIFF* tiff_ = nullptr;
  QByteArray bytes_;
  // Single cursor shared by readProc, writeProc and seekProc.
  qint64 position_ = 0;
};

// Streams GIF blocks into a memory buffer through giflib.
class ImageWriter::GifSink {
 public:
  // giflib stores `this` as UserData, which output() uses to find the buffer. Version 89 is forced
  // because frames carry graphics control and application extensions.
  explicit GifSink(std::optional<int> loopCount) : loopCount_(loopCount) {
    int error = 0;
    gif_ = EGifOpen(this, &GifSink::output, &error);
    if (gif_ == nullptr) throw ImageEncodingError("cannot start the GIF encoder");
    EGifSetGifVersion(gif_, true);
  }
  ~GifSink() {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
  }

  // The first frame fixes the logical screen size. Every later frame is placed at 0,0 and must fit
  // within that screen.
  void add(QImage frame, double delaySeconds) {
    if (frame.width() > kGifMaxSide || frame.height() > kGifMaxSide) throw ImageEncodingError("frame too large for GIF");
    if (!screenWritten_) writeScreen(frame.width(), frame.height());
    if (frame.width() > screenWidth_ || frame.height() > screenHeight_) {
      throw ImageEncodingError("frame larger than the GIF screen");
    }
    // quantize reads bytes 0...3 of each pixel as R, G, B, A, so the frame is converted to
    // RGBA8888 here.
    const bool alpha = frame.hasAlphaChannel();
    QImage owner;
    const QImage rgba = barePixels(std::move(frame), QImage::Format_RGBA8888, owner);
    std::vector<GifByteType> indices;
    ColorMapObject* palette = quantize(rgba, alpha, indices);

    // Every frame covers the whole screen, so clearing it after display is always
    // right, and it keeps a transparent pixel of the next frame from showing this
    // one. Decoders clear to the transparent index of the frame being disposed, so
    // every frame with alpha declares one.
    const bool transparent = alpha;
    GraphicsControlBlock control{};
    control.DisposalMode = transparent ? DISPOSE_BACKGROUND : DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    // The GIF delay is in hundredths of a second and stored in 16 bits. For example, 0.1 s gives
    // 10, 0.004 s gives 0, and anything above 655.35 s is clamped.
    control.DelayTime = static_cast<int>(std::clamp<long>(std::lround(delaySeconds * 100.0), 0, 65535));
    control.TransparentColor = transparent ? kGifTransparentIndex : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    // Image descriptor at origin 0,0, not interlaced, with the frame's own palette as its local
    // colour table.
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
              EGifPutImageDesc(gif_, 0, 0, rgba.width(), rgba.height(), false, palette) == GIF_OK;
    // indices is row-major with width entries per row, so row r starts at r × width.
    for (int row = 0; ok && row < rgba.height(); ++row) {
      ok = EGifPutLine(gif_, indices.data() + static_cast<std::size_t>(row) * rgba.width(), rgba.width()) == GIF_OK;
    }
    // The palette is freed before the failure check, so it is released on both paths.
    GifFreeMapObject(palette);
    if (!ok) throw ImageEncodingError("cannot write the GIF frame");
  }

  // gif_ is cleared first, so the destructor cannot close it again. EGifCloseFile emits the
  // remaining bytes through output() before bytes_ is returned.
  QByteArray finish() {
    GifFileType* gif = std::exchange(gif_, nullptr);
    int error = 0;
    if (EGifCloseFile(gif, &error) != GIF_OK) throw ImageEncodingError("cannot finish the GIF file");
    return bytes_;
  }

 private:
  // Returning the full length tells giflib the write succeeded. The buffer only grows.
  static int output(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<GifSink*>(gif->UserData)->bytes_.append(reinterpret_cast<const char*>(data), length);
    return length;
  }

  void writeScreen(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
    // Colour resolution is 8 and background is 0, with no global colour table, since every frame
    // brings a local one.
    bool ok = EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_OK;
    if (ok && loopCount_) {
      // The loop count is written as a 16-bit little-endian value after sub-block id 1. For
      // example, 300 becomes bytes 0x2C, 0x01. A count of 0 means loop forever.
      const int loops = std::clamp(*loopCount_, 0, 65535);
      const GifByteType loopBlock[3] = {1, static_cast<GifByteType>(loops & 0xFF),
                                        static_cast<GifByteType>((loops >> 8) & 0xFF)};
      ok = EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_OK &&
           EGifPutExtensionBlock(gif_, 3, loopBlock) == GIF_OK && EGifPutExtensionTrailer(gif_) == GIF_OK;
    }
    if (!ok) throw ImageEncodingError("cannot write the GIF screen");
    screenWritten_ = true;
  }

  // A 256-entry palette: up to 254 quantized colours, pure black at 254 and the
  // transparent entry at 255. Exactly black pixels always use the black entry.
  // Each quantized entry becomes the mean of the pixels mapped to it, so uniform
  // areas keep their exact colour despite the quantizer's reduced precision.
  static ColorMapObject* quantize(const QImage& rgba, bool transparent, std::vector<GifByteType>& indices) {
    // GifQuantizeBuffer takes separate red, green and blue planes, so the interleaved pixels are
    // split here.
    const auto pixels = static_cast<std::size_t>(rgba.width()) * rgba.height();
    std::vector<GifByteType> red(pixels), green(pixels), blue(pixels);
    for (int row = 0; row < rgba.height(); ++row) {
      const uchar* line = rgba.constScanLine(row);
      for (int column = 0; column < rgba.width(); ++column) {
        const std::size_t at = static_cast<std::size_t>(row) * rgba.width() + column;
        red[at] = line[column * 4];
        green[at] = line[column * 4 + 1];
        blue[at] = line[column * 4 + 2];
      }
    }
    indices.assign(pixels, 0);
    std::array<GifColorType, 256> colors{};
    // The quantizer may lower colorCount but is asked for at most 254, keeping its indices below
    // the fixed black and transparent entries.
    int colorCount = kGifQuantizedColors;
    if (GifQuantizeBuffer(static_cast<unsigned>(rgba.width()), static_cast<unsigned>(rgba.height()), &colorCount,
                          red.data(), green.data(), blue.data(), indices.data(), colors.data()) != GIF_OK) {
      throw ImageEncodingError("cannot quantize the GIF frame");
    }
    // For each palette index, accumulates the red, green and blue totals and the pixel count of
    // the pixels left on that index.
    std::array<std::array<std::uint64_t, 4>, 256> sums{};
    for (int row = 0; row < rgba.height(); ++row) {
      const uchar* line = rgba.constScanLine(row);
      for (int column = 0; column < rgba.width(); ++column) {
        const std::size_t at = static_cast<std::size_t>(row) * rgba.width() + column;
        const uchar* pixel = line + column * 4;
        // Only frames with alpha get transparent pixels, and any alpha below 128 counts as fully
        // transparent.
        if (transparent && pixel[3] < 128) {
          indices[at] = kGifTransparentIndex;
        } else if (pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0) {
          indices[at] = kGifBlackIndex;
        } else {
          auto& sum = sums[indices[at]];
          sum[0] += pixel[0];
          sum[1] += pixel[1];
          sum[2] += pixel[2];
          sum[3] += 1;
        }
      }
    }
    for (int index = 0; index < colorCount && index < kGifQuantizedColors; ++index) {
      const auto& sum = sums[static_cast<std::size_t>(index)];
      if (sum[3] == 0) continue;
      // Rounded mean: (sum + n/2) / n. For example, two pixels of 200 and 201 give (401 + 1) / 2 =
      // 201. An entry with no remaining pixels keeps the quantizer's colour.
      colors[static_cast<std::size_t>(index)] = GifColorType{static_cast<GifByteType>((sum[0] + sum[3] / 2) / sum[3]),
                                                             static_cast<GifByteType>((sum[1] + sum[3] / 2) / sum[3]),
                                                             static_cast<GifByteType>((sum[2] + sum[3] / 2) / sum[3])};
    }
    colors[kGifBlackIndex] = GifColorType{0, 0, 0};
    colors[kGifTransparentIndex] = GifColorType{0, 0, 0};
    ColorMapObject* palette = GifMakeMapObject(256, colors.data());
    if (palette == nullptr) throw ImageEncodingError("cannot allocate the GIF palette");
    return palette;
  }

  std::optional<int> loopCount_;
  GifFileType* gif_ = nullptr;
  QByteArray bytes_;
  bool screenWritten_ = false;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
};

// The encodable types are exactly ImageOutput's kept formats.
bool ImageWriter::canEncode(const QString& mimeType) { return ImageOutput::keptFormats().contains(mimeType); }

QByteArray ImageWriter::encode(const QImage& image, const QString& mimeType) {
  // The type's own ImageOutput supplies the defaults: JPEG quality 90, TIFF compression 5, nothing
  // for the others.
  ImageWriter writer(mimeType, ImageOutput(mimeType, false).destinationProperties());
  writer.addFrame(image);
  return writer.finish();
}

ImageWriter::ImageWriter(const QString& mimeType, EncoderProperties properties, std::optional<int> gifLoopCount,
                         std::optional<QSize> density)
    : type_(mimeType), properties_(properties), gifLoopCount_(gifLoopCount), density_(density) {
  // An unsupported type fails here, before any frame is accepted.
  if (!canEncode(type_)) throw ImageEncodingError("no encoder for " + type_.toStdString());
}

ImageWriter::~ImageWriter() = default;

void ImageWriter::addFrame(QImage frame, double gifDelaySeconds) {
  if (finished_) throw ImageEncodingError("the image is already finished");
  if (frame.isNull()) throw ImageEncodingError("empty frame");
  if (type_ == QLatin1String("image/tiff")) {
    // Sinks are created on the first frame. When the properties give no compression, TIFF falls
    // back to LZW.
    if (!tiff_) tiff_ = std::make_unique<TiffSink>(properties_.tiffCompression.value_or(COMPRESSION_LZW), density_);
    tiff_->add(std::move(frame));
  } else if (type_ == QLatin1String("image/gif")) {
    if (!gif_) gif_ = std::make_unique<GifSink>(gifLoopCount_);
    gif_->add(std::move(frame), gifDelaySeconds);
  } else {
    // Single-frame formats keep the frame untouched until finish(), and a second frame is refused.
    if (!singleFrame_.empty()) throw ImageEncodingError(type_.toStdString() + " holds one frame");
    singleFrame_.push_back(std::move(frame));
  }
}

QByteArray ImageWriter::finish() {
  if (finished_) throw ImageEncodingError("the image is already finished");
  // The flag is set before any work, so a second finish() throws even if this one failed.
  finished_ = true;
  if (tiff_) return tiff_->finish();
  if (gif_) return gif_->finish();
  if (singleFrame_.empty()) throw ImageEncodingError("no frame to encode");
  QImage owner;
  QImage single = std::move(singleFrame_.front());
  singleFrame_.clear();
  const bool alpha = single.hasAlphaChannel();
  // PNG keeps alpha through ARGB32. JPEG and BMP, the only other single-frame types, are flattened
  // onto white.
  QImage frame = type_ == QLatin1String("image/png")
                     ? barePixels(std::move(single), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32, owner)
                     : onWhite(std::move(single), owner);
  if (density_) {
    frame.setDotsPerMeterX(density_->width());
    frame.setDotsPerMeterY(density_->height());
  }
  QByteArray bytes;
  if (type_ == QLatin1String("image/png")) {
    bytes = encodeWithQt(frame, "png", std::nullopt);
  } else if (type_ == QLatin1String("image/jpeg")) {
    bytes = encodeWithQt(frame, "jpeg", properties_.jpegQuality);
  } else {
    bytes = encodeWithQt(frame, "bmp", std::nullopt);
  }
  // Only when no density was given are the bytes passed through ImageDensity::withoutDensity for
  // this type.
  return density_ ? bytes : ImageDensity::withoutDensity(std::move(bytes), type_);
}

}  // namespace velquin

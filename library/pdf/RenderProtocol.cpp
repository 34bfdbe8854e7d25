// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/RenderProtocol.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/pdf/RenderLimits.h"

namespace velquin::RenderProtocol {

namespace {

template <typename Value>
void put(QByteArray& bytes, Value value) {
  // Appends the value's bytes as they lie in memory, in the machine's byte order; an int32 adds 4
  // bytes, a double 8.
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Reads values one after another from a byte range; fails once it runs short.
class Cursor {
 public:
  Cursor(const char* data, std::size_t size) : data_(data), left_(size) {}

  template <typename Value>
  bool take(Value& value) {
    // A short range fails without moving the cursor or changing the value.
    if (left_ < sizeof value) return false;
    std::memcpy(&value, data_, sizeof value);
    data_ += sizeof value;
    left_ -= sizeof value;
    return true;
  }

  std::size_t left() const { return left_; }

 private:
  const char* data_;
  std::size_t left_;
};

bool positive(double value) { return std::isfinite(value) && value > 0; }

bool knownFormat(std::uint8_t format) {
  return format == static_cast<std::uint8_t>(Format::rgb32) || format == static_cast<std::uint8_t>(Format::grey) ||
         format == static_cast<std::uint8_t>(Format::pictures);
}

}  // namespace

std::int64_t rowBytes(Format format, std::int64_t width) {
  const std::int64_t bytes = width * (format == Format::grey ? 1 : 4);
  // Rounds up to a multiple of 4: a grey row 5 pixels wide takes 8 bytes, while 4-byte pixels are
  // always aligned already; pictures count as 4 bytes a pixel.
  return (bytes + 3) / 4 * 4;
}

std::int64_t pixelBytes(Format format, std::int64_t width, std::int64_t height) {
  return rowBytes(format, width) * height;
}

std::int64_t sharedBytesFor(const Request& request) {
  // 4096 regions of 32 bytes each: 131072 bytes.
  if (request.format == Format::pictures) return kMostPictures * kPictureRegionBytes;
  // One pixel over the floor leaves room for rounding up, and the 1e6 cap keeps a huge bound from
  // overflowing. A square is reserved since either side may be the long one: 5000 in rgb32 gives
  // 20004-byte rows times 5001, 100040004 bytes, under half of kMaxRenderBytes.
  const double longSide = std::min(std::floor(request.maxLongSide) + 1, 1e6);
  const auto side = static_cast<std::int64_t>(longSide);
  return std::min(pixelBytes(request.format, side, side), RenderLimits::kMaxRenderBytes / RenderLimits::kCopiesAtPeak);
}

QByteArray encodeRequest(const Request& request) {
  QByteArray payload;
  // The payload is 4+8+8+1 bytes, kRequestBytes; the path is never encoded.
  put(payload, static_cast<std::int32_t>(request.pageIndex));
  put(payload, request.maxLongSide);
  put(payload, request.maxPixelsPerPoint);
  put(payload, static_cast<std::uint8_t>(request.format));
  QByteArray message;
  put(message, static_cast<std::uint32_t>(payload.size()));
  message.append(payload);
  return message;
}

std::optional<Request> decodeRequest(const QByteArray& payload) {
  Cursor cursor(payload.constData(), static_cast<std::size_t>(payload.size()));
  std::int32_t page = 0;
  std::uint8_t format = 0;
  Request request;
  if (!cursor.take(page) || !cursor.take(request.maxLongSide) || !cursor.take(request.maxPixelsPerPoint) ||
      !cursor.take(format)) {
    return std::nullopt;
  }
  // maxPixelsPerPoint may be infinite (a preview's unbounded density) but maxLongSide must be
  // finite; leftover bytes mean the payload is not a request.
  if (page < 0 || !knownFormat(format) || !positive(request.maxLongSide) ||
      !(request.maxPixelsPerPoint > 0) || std::isnan(request.maxPixelsPerPoint) || cursor.left() != 0) {
    return std::nullopt;
  }
  request.pageIndex = page;
  request.format = static_cast<Format>(format);
  return request;
}

QByteArray encodeReplyHeader(const ReplyHeader& header) {
  QByteArray bytes;
  put(bytes, static_cast<std::uint8_t>(header.status));
  put(bytes, header.pageWidth);
  put(bytes, header.pageHeight);
  put(bytes, header.pixelWidth);
  put(bytes, header.pixelHeight);
  put(bytes, static_cast<std::uint8_t>(header.format));
  put(bytes, header.dotsPerInch);
  put(bytes, header.byteCount);
  return bytes;
}

ReplyHeader decodeReplyHeader(const char (&bytes)[kReplyHeaderBytes]) {
  Cursor cursor(bytes, kReplyHeaderBytes);
  ReplyHeader header;
  std::uint8_t status = 0;
  std::uint8_t format = 0;
  // The array is exactly kReplyHeaderBytes, the sum of these fields, so no take can run short.
  cursor.take(status);
  cursor.take(header.pageWidth);
  cursor.take(header.pageHeight);
  cursor.take(header.pixelWidth);
  cursor.take(header.pixelHeight);
  cursor.take(format);
  cursor.take(header.dotsPerInch);
  cursor.take(header.byteCount);
  // A status outside drawn..outOfMemory becomes failed, and a drawn reply of unknown format is
  // failed too, so no unknown value is cast into either enum.
  header.status = status >= static_cast<std::uint8_t>(Status::drawn) &&
                          status <= static_cast<std::uint8_t>(Status::outOfMemory)
                      ? static_cast<Status>(status)
                      : Status::failed;
  header.format = knownFormat(format) ? static_cast<Format>(format) : Format::rgb32;
  if (!knownFormat(format) && header.status == Status::drawn) header.status = Status::failed;
  return header;
}

double scaleFor(const Request& request, double pageWidth, double pageHeight) {
  // For a 612×792-point page asked (5000, 300/72): 5000/792 ≈ 6.31 against ≈ 4.17, giving 4.17; a
  // (200, infinity) thumbnail gets 200/792 ≈ 0.25.
  return std::min(request.maxLongSide / std::max(pageWidth, pageHeight), request.maxPixelsPerPoint);
}

bool checkReply(const Request& request, const ReplyHeader& header) {
  // A failure must bring no bytes; any failure status then passes.
  if (header.status != Status::drawn) return header.byteCount == 0;
  if (!positive(header.pageWidth) || !positive(header.pageHeight) || header.format != request.format) return false;
  if (request.format == Format::pictures) {
    // pixelWidth counts regions here, and byteCount must be exactly 32 bytes for each.
    return header.pixelWidth >= 0 && header.pixelWidth <= kMostPictures && header.pixelHeight == 0 &&
           header.byteCount == static_cast<std::uint64_t>(header.pixelWidth * kPictureRegionBytes);
  }
  if (header.pixelWidth < 1 || header.pixelHeight < 1) return false;
  const double scale = scaleFor(request, header.pageWidth, header.pageHeight);
  // One pixel of slack for rounding: at scale 300/72 a 792-point side makes 3300 pixels, and up to
  // 3301 passes.
  const double allowedLongSide = std::max(header.pageWidth, header.pageHeight) * scale + 1;
  if (std::max(header.pixelWidth, header.pixelHeight) > allowedLongSide) return false;
  const QSize pixels(header.pixelWidth, header.pixelHeight);
  // renderBytes counts 8 bytes a pixel, so at most 2^28 pixels pass, e.g. 16384×16384.
  if (RenderLimits::renderBytes(pixels) > RenderLimits::kMaxRenderBytes) return false;
  const std::int64_t expected = pixelBytes(request.format, header.pixelWidth, header.pixelHeight);
  // An exact byte count no larger than the length the program gave the shared file keeps the pixel
  // read within that file.
  return header.byteCount == static_cast<std::uint64_t>(expected) && expected <= sharedBytesFor(request);
}

}  // namespace velquin::RenderProtocol

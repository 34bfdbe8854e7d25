// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/images/GifInfo.h"

#include <algorithm>

#include <QFile>
#include <cstdint>

namespace velquin::GifInfo {

namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr std::uint8_t kApplicationLabel = 0xFF;

// A bounds-checked cursor over the bytes.
class Cursor {
 public:
  explicit Cursor(const QByteArray& data)
      : bytes_(reinterpret_cast<const std::uint8_t*>(data.constData())),
        size_(static_cast<std::size_t>(data.size())) {}

  // Compares against the bytes left rather than adding to position_, so a huge count cannot
  // overflow. position_ never passes size_ because every skip() follows a has() of at least that
  // count, and the first skip(6) follows the signature check.
  bool has(std::size_t count) const { return count <= size_ - position_; }
  std::uint8_t byte(std::size_t offset = 0) const { return bytes_[position_ + offset]; }
  std::size_t littleEndian16(std::size_t offset) const {
    return std::size_t{bytes_[position_ + offset]} | (std::size_t{bytes_[position_ + offset + 1]} << 8);
  }
  const std::uint8_t* here() const { return bytes_ + position_; }
  void skip(std::size_t count) { position_ += count; }

  // Skips a chain of data sub-blocks up to and including its terminator.
  bool skipSubBlocks() {
    while (has(1)) {
      // Each sub-block is a length byte followed by that many bytes. Length 0 is the terminator
      // and is consumed with it, so 03 x y z 00 skips 5 bytes.
      const std::size_t length = byte();
      if (!has(1 + length)) return false;
      skip(1 + length);
      if (length == 0) return true;
    }
    return false;
  }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t position_ = 0;
};

std::size_t colorTableSize(std::uint8_t packedFields) {
  // Bit 7 flags a table. The low three bits N give 2^(N+1) entries of three bytes each, so N = 7
  // gives 3 * 256 = 768 bytes.
  return (packedFields & 0x80) ? 3 * (std::size_t{2} << (packedFields & 0x07)) : 0;
}

bool isLoopApplication(const std::uint8_t* identifier) {
  // The caller's has(12) covers the block-size byte plus these 11 identifier bytes.
  const std::string_view name(reinterpret_cast<const char*>(identifier), 11);
  return name == "NETSCAPE2.0" || name == "ANIMEXTS1.0";
}

}  // namespace

std::optional<GifAnimation> read(const QByteArray& gif) {
  if (!gif.startsWith("GIF87a") && !gif.startsWith("GIF89a")) return std::nullopt;
  Cursor cursor(gif);
  GifAnimation animation;
  cursor.skip(6);
  // Once the signature matches, a header that is cut short still gives an animation, with no
  // frames.
  if (!cursor.has(7)) return animation;
  animation.canvasWidth = cursor.littleEndian16(0);
  animation.canvasHeight = cursor.littleEndian16(2);
  const std::size_t globalTable = colorTableSize(cursor.byte(4));
  cursor.skip(7);
  if (!cursor.has(globalTable)) return animation;
  cursor.skip(globalTable);

  double pendingDelay = kDefaultDelay;
  bool loopSeen = false;
  while (cursor.has(1) && animation.frameDelays.size() < kMaxFrames) {
    const std::uint8_t introducer = cursor.byte();
    if (introducer == kTrailer) break;
    if (introducer == kExtensionIntroducer) {
      if (!cursor.has(2)) break;
      const std::uint8_t label = cursor.byte(1);
      cursor.skip(2);
      // A block size of at least 4 means the delay bytes at offsets 2 and 3 are present. A stored
      // 7 gives 0.07 s.
      if (label == kGraphicControlLabel && cursor.has(5) && cursor.byte() >= 4) {
        pendingDelay = static_cast<double>(cursor.littleEndian16(2)) / 100.0;
      } else if (label == kApplicationLabel && !loopSeen && cursor.has(12) && cursor.byte() == 11 &&
                 isLoopApplication(cursor.here() + 1)) {
        // Only the first loop application block counts. Later ones are skipped like any other
        // extension.
        loopSeen = true;
        cursor.skip(12);
        // After the 12 header bytes, the cursor is on a sub-block's length. Its first byte must be
        // 1 for the loop count that follows. A stored 0 stays 0.
        if (cursor.has(4) && cursor.byte() >= 3 && cursor.byte(1) == 1) {
          animation.loopCount = static_cast<int>(cursor.littleEndian16(2));
        }
      }
      // The GCE's own block-size byte is read here as an ordinary sub-block length, so one loop
      // skips the whole extension.
      if (!cursor.skipSubBlocks()) break;
      continue;
    }
    // Any other introducer, or a descriptor that is cut short, ends the walk with the frames
    // complete so far.
    if (introducer != kImageSeparator || !cursor.has(10)) break;
    // Left plus width: an image at left 10 that is 300 wide, on a 200-wide screen, widens the
    // canvas to 310.
    animation.canvasWidth = std::max(animation.canvasWidth, cursor.littleEndian16(1) + cursor.littleEndian16(5));
    animation.canvasHeight = std::max(animation.canvasHeight, cursor.littleEndian16(3) + cursor.littleEndian16(7));
    const std::size_t localTable = colorTableSize(cursor.byte(9));
    cursor.skip(10);
    // The extra byte is the LZW minimum code size that precedes the image data.
    if (!cursor.has(localTable + 1)) break;
    cursor.skip(localTable + 1);
    if (!cursor.skipSubBlocks()) break;
    // A frame is counted only once all its data sub-blocks are present. Its pending delay is used
    // once, then reset.
    animation.frameDelays.push_back(pendingDelay);
    pendingDelay = kDefaultDelay;
  }
  return animation;
}

std::optional<GifAnimation> readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // Mapping avoids copying the file. read() keeps only values from the bytes, so its result stays
  // valid after the unmap.
  uchar* mapped = file.map(0, file.size());
  if (mapped == nullptr) return std::nullopt;
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped),
                                                   static_cast<qsizetype>(file.size()));
  auto animation = read(bytes);
  file.unmap(mapped);
  return animation;
}

}  // namespace velquin::GifInfo

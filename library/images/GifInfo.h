// SPDX-License-Identifier: GPL-3.0-or-later
// The animation values of a GIF file, read by walking its blocks.
//
// read() follows the block structure of GIF87a/GIF89a data without decoding any
// pixels: the loop count is sub-block 1 of the first NETSCAPE2.0 or ANIMEXTS1.0
// application extension (none when there is no such block); each image gets the
// delay of the Graphics Control Extension that precedes it, in seconds (the stored
// hundredths divided by 100, a stored 0 stays 0), or 0.1 s without one. Data that
// ends early gives the images complete so far; the canvas also counts an image
// whose descriptor was read before the data ended. Input without a GIF signature gives
// nothing. The walker never reads past the buffer and keeps at most kMaxFrames
// delays.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

namespace velquin {

struct GifAnimation {
  std::optional<int> loopCount;
  std::vector<double> frameDelays;
  // The smallest canvas that holds the logical screen and every image's rectangle
  // read so far: what a decoder may have to allocate.
  std::size_t canvasWidth = 0;
  std::size_t canvasHeight = 0;

  friend bool operator==(const GifAnimation&, const GifAnimation&) = default;
};

namespace GifInfo {

inline constexpr std::size_t kMaxFrames = 100000;
inline constexpr double kDefaultDelay = 0.1;

std::optional<GifAnimation> read(const QByteArray& gif);

// The animation values of the GIF file at `path`; nothing when it cannot be read or
// is not a GIF.
std::optional<GifAnimation> readFile(const QString& path);

}  // namespace GifInfo
}  // namespace velquin

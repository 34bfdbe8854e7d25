// SPDX-License-Identifier: GPL-3.0-or-later
// Which way up the text of a frame too large to read at once stands, judged on a
// reduced copy before the frame is cut into bands.
//
// uprightTurnOf(frame, sourceResolution) gives the clockwise turn (0, 90, 180 or 270) that stands
// the frame's text upright (TextRecognizer::uprightTurn, by a band engine) as judged on a sample:
// the part of the frame, of the frame's proportions, that holds the most ink
// (judged on a thumbnail) among those small enough for the sample to hold at
// most kSamplePixels once scaled down (never up) so that its taller letters
// (FrameBands::textHeight of a strip across the middle of the frame) stand
// about kSampleTextHeight pixels high. Bands cut before the turn is known would
// cut every sideways line. `sourceResolution` is the frame's, which the sample
// shares as it is scaled. A frame the sample cannot be made of reads as upright.
#pragma once

#include <QImage>

#include <cstdint>

namespace velquin::FrameOrientation {

inline constexpr int kSampleTextHeight = 32;
inline constexpr std::int64_t kSamplePixels = 4'000'000;

int uprightTurnOf(const QImage& frame, int sourceResolution);

}  // namespace velquin::FrameOrientation

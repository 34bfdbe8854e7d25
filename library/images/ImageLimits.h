// SPDX-License-Identifier: GPL-3.0-or-later
// Limits every image decode in the library obeys.
//
// A frame whose stored size exceeds kMaxFramePixels is refused before any pixel is
// decoded. ensureDecoderLimits() raises Qt's process-wide decoder allocation limit
// to kDecoderAllocationLimitMB once (thread-safe), so that ordinary large photos
// decode at full size while the pixel limit guards against hostile headers.
#pragma once

#include <QtGlobal>

namespace velquin {

inline constexpr qint64 kMaxFramePixels = 200'000'000;
inline constexpr int kDecoderAllocationLimitMB = 1024;

void ensureDecoderLimits();

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// Recognises animated PNG files, whose extra frames the image decoders ignore.
//
// frameCount() walks the PNG chunks from the signature up to the first IDAT and
// returns num_frames of an acTL chunk found there; nothing for a PNG without
// animation, for any other file, and for a chunk list it cannot follow. Only chunk
// headers are read; chunk data is skipped, never loaded.
#pragma once

#include <QString>
#include <optional>

namespace velquin::ApngInfo {

std::optional<int> frameCount(const QString& path);

}  // namespace velquin::ApngInfo

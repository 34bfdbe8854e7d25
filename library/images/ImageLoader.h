// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes one frame of an image file, upright and optionally reduced.
//
// load() returns frame `frameIndex` with its stored orientation applied, shaped by
// finishDecodedFrame(). With a maximum below the frame's long side the frame is
// decoded reduced so that its long side equals the maximum (aspect kept, short side
// at least 1); otherwise at its own size, never enlarged. Any failure (no image, an
// index outside the decodable frames, a stored size over the pixel limit, a decode
// error) throws AnalysisError::unreadable. frameCount() is the number of images the
// file holds (the acTL frame count for an animated PNG), 0 for a file that is not
// an image. Stateless; safe to call from several threads.
// The analysis, the review's pictures and the redactor all take frames from here,
// so all three see the pixels as a viewer shows the file (its EXIF or TIFF
// orientation applied) and boxes found on one lie on the same text in the others;
// a copy is written from these upright pixels without any orientation tag, so it
// shows exactly as the original did.
#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace velquin::ImageLoader {

QImage load(const QString& path, int frameIndex, std::optional<int> maxPixelSize = std::nullopt);

int frameCount(const QString& path);

// The reduced size of a frame of `storedSize` whose long side becomes `target`:
// the short side is max(1, lround(short * target / long)).
QSize reducedSize(QSize storedSize, int target);

}  // namespace velquin::ImageLoader

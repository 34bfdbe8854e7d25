// SPDX-License-Identifier: GPL-3.0-or-later
// Encodes an opaque image as a baseline JPEG straight from its 32-bit pixels.
//
// encode() reads the image as Format_RGB32 (other formats are converted first,
// alpha dropped) and hands its rows to the encoder as they lie in memory, with no
// per-row conversion. The file holds a JFIF header and the image, nothing else: no
// comment, colour profile or other marker, whatever text keys or colour space
// the image carries. The JFIF density is the image's dots per metre, written in
// dots per inch when that is nearer a whole number than dots per centimetre, and
// in dots per centimetre otherwise; the quality (clamped to 0...100) scales the
// standard quantisation tables limited to baseline values. For the same image
// and quality the bytes are those Qt's own JPEG writer gives for an image without
// text keys and colour space. Empty on failure (a null image, a side over the
// format's limit, an encoder error). Safe to call from several threads at once.
//
// With rowsEncoded, the encoder calls it with n each time it is done with the
// image's first n rows (every kRowBand rows and once at the end): it never reads
// them again, so the caller may let their memory go.
#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>

namespace velquin::JpegEncoder {

inline constexpr int kRowBand = 64;

using RowsEncoded = std::function<void(int rows)>;

QByteArray encode(const QImage& image, int quality, const RowsEncoded& rowsEncoded = {});

}  // namespace velquin::JpegEncoder

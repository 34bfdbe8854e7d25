// SPDX-License-Identifier: GPL-3.0-or-later
// The density an image file declares, so that a copy declares the same.
//
// declared() reads the density the file at `path` declares for its image, in
// dots per metre across and down: a PNG's pHYs chunk in dots per metre, a JPEG's
// JFIF header in dots per inch or per centimetre, a TIFF's resolution tags in
// either unit, a BMP's pixels per metre. Nothing when the file declares none
// (no such chunk, header or tag, or a unit-less aspect ratio only), when its
// kind declares none (GIF, HEIF, WebP and every other kind), or when it cannot be
// read.
//
// withoutDensity() takes the density an encoder wrote out of the bytes of a
// copy of `mimeType`: a PNG loses its pHYs chunk, a JPEG's JFIF header gets no
// unit and a 1:1 aspect ratio, a BMP's pixels per metre become 0. Other types,
// and bytes that are not what their type's encoder writes, come back unchanged.
// Pure apart from declared()'s reading of the file.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace velquin::ImageDensity {

std::optional<QSize> declared(const QString& path);

QByteArray withoutDensity(QByteArray bytes, const QString& mimeType);

}  // namespace velquin::ImageDensity

// SPDX-License-Identifier: GPL-3.0-or-later
// Removes every PNG chunk that is not needed to show the image.
//
// strip() keeps exactly the chunks IHDR, PLTE, tRNS, sRGB, iCCP, gAMA, cHRM, sBIT,
// pHYs, IDAT and IEND, each copied whole with its original CRC, and drops all others
// (text, Exif, time stamp, background, animation control, private chunks). It stops
// after IEND; a file that ends early without IEND gives the chunks kept so far.
// Input without the PNG signature, with a chunk running past the end or with a
// non-ASCII chunk type comes back unchanged. Pure functions; the chunk set is built
// once and only read afterwards.
#pragma once

#include <QByteArray>
#include <set>
#include <string>

namespace velquin::PNGMetadataStripper {

const std::set<std::string>& keptChunks();

QByteArray strip(const QByteArray& png);

}  // namespace velquin::PNGMetadataStripper

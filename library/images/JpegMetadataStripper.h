// SPDX-License-Identifier: GPL-3.0-or-later
// Removes the JPEG segments that can carry camera, location, authoring or comment
// metadata from an encoded JPEG.
//
// strip() walks the markers before the first start-of-scan and drops APP1 (Exif,
// XMP), APP12, APP13 (Photoshop resources, IPTC) and COM; every other segment, and
// everything from the first start-of-scan on, is copied byte for byte. Input that
// is not a JPEG or whose marker structure cannot be followed comes back unchanged.
// Pure functions; the marker set is built once and only read afterwards.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <set>

namespace velquin::JPEGMetadataStripper {

const std::set<std::uint8_t>& droppedMarkers();

QByteArray strip(const QByteArray& jpeg);

}  // namespace velquin::JPEGMetadataStripper

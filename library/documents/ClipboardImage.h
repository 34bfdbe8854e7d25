// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the clipboard holds a plain screenshot, and the file name to save it as.
//
// isPlainImage: the clipboard's format names (QMimeData::formats(), or the
// X11/other target names) share at least one member with imageTypes() and none
// with excludedTypes(); an image that comes with web, rich-text, plain-text, PDF,
// URL or file content is not a plain image.
//
// fileName: "Screenshot yyyy-MM-dd 'at' HH.mm.ss.png" for the moment in the given
// IANA time zone, formatted with ICU in the "en_US_POSIX" locale: 24-hour time and
// Western digits whatever the user's locale.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <set>

namespace velquin::ClipboardImage {

const std::set<QString>& imageTypes();
const std::set<QString>& excludedTypes();

bool isPlainImage(const QStringList& formats);

// An unknown time-zone id formats in GMT.
QString fileName(const QDateTime& moment, const QByteArray& ianaTimeZoneId);

}  // namespace velquin::ClipboardImage

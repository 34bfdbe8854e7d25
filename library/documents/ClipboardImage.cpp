// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/documents/ClipboardImage.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace velquin::ClipboardImage {

// Built once on first call and then shared. It mixes macOS pasteboard names with MIME and Qt
// names, and lookups are exact and case-sensitive string matches.
const std::set<QString>& imageTypes() {
  static const std::set<QString> types{
      "public.png",  "public.tiff", "Apple PNG pasteboard type", "NeXT TIFF v4.0 pasteboard type",
      "image/png",   "image/jpeg",  "image/bmp",
      "image/tiff",  "application/x-qt-image",
  };
  return types;
}

// Any one of these names, whatever else is on the clipboard, disqualifies it as a plain image.
const std::set<QString>& excludedTypes() {
  static const std::set<QString> types{
      "public.html",
      "public.url",
      "public.file-url",
      "public.rtf",
      "com.apple.flat-rtfd",
      "com.apple.webarchive",
      "public.utf8-plain-text",
      "public.utf16-external-plain-text",
      "com.adobe.pdf",
      "NSFilenamesPboardType",
      "text/html",
      "text/uri-list",
      "x-special/gnome-copied-files",
      "text/plain",
      "text/plain;charset=utf-8",
      "UTF8_STRING",
      "STRING",
      "TEXT",
      "application/rtf",
      "text/rtf",
      "application/pdf",
      "text/x-moz-url",
  };
  return types;
}

// Scans every format, and the first excluded name returns false even after an image name was seen.
// For example, ["image/png"] gives true, ["image/png", "text/html"] gives false, and an empty list
// gives false.
bool isPlainImage(const QStringList& formats) {
  bool hasImage = false;
  for (const QString& format : formats) {
    if (excludedTypes().contains(format)) {
      return false;
    }
    hasImage = hasImage || imageTypes().contains(format);
  }
  return hasImage;
}

QString fileName(const QDateTime& moment, const QByteArray& ianaTimeZoneId) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale posix("en_US_POSIX");
  // 'at' is a quoted literal. Dots, not colons, separate the time fields.
  icu::SimpleDateFormat format(icu::UnicodeString(u"yyyy-MM-dd 'at' HH.mm.ss"), posix, status);
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(
      icu::UnicodeString::fromUTF8(icu::StringPiece(ianaTimeZoneId.constData(),
                                                    static_cast<int32_t>(ianaTimeZoneId.size())))));
  // The zone is applied before formatting, so the clock fields are those of the given zone and not
  // the process's local zone.
  format.setTimeZone(*zone);
  icu::UnicodeString formatted;
  // If building the formatter failed, `formatted` stays empty and the result is "Screenshot .png".
  if (U_SUCCESS(status)) {
    // UDate counts milliseconds since the epoch as a double, the same unit toMSecsSinceEpoch
    // gives.
    format.format(static_cast<UDate>(moment.toMSecsSinceEpoch()), formatted);
  }
  // ICU's buffer is UTF-16 and is copied by its length, so no terminating NUL is needed.
  const QString date = QString::fromUtf16(reinterpret_cast<const char16_t*>(formatted.getBuffer()),
                                          formatted.length());
  return QStringLiteral("Screenshot ") + date + QStringLiteral(".png");
}

}  // namespace velquin::ClipboardImage

// SPDX-License-Identifier: GPL-3.0-or-later
// Which files Velquin reads, and as what kind.
//
// contentTypeOf: a ".env" file is "text/plain" without any file-system call;
// otherwise the MIME database's type for the file (by content and name), or by
// name alone when the file cannot be read; when that type has no kind, the type of
// the content alone if it is a supported image (a ".pnm" file holding a PGM is
// that PGM). "application/octet-stream" is generic
// data and has no kind. Note that content sniffing makes an extension-less UTF-8
// text file "text/plain", so such a file is text.
//
// forContentType, first rule wins: conforms to PDF -> pdf; has a word-processing
// reader (docx, doc, odt, RTF) -> word; equals xlsx exactly -> spreadsheet; is
// exactly one of textTypes() -> text; isSupportedImage -> image; else nothing.
// Text membership is exact: RTF, SVG and many others inherit text/plain or
// application/xml and must not become text.
//
// isSupportedImage accepts every type that an installed image reader decodes (Qt's
// image plugins: PNG, JPEG, GIF, BMP, TIFF, WebP, ICO, XPM, XBM, TGA, PNM, WBMP,
// ICNS and whatever else is installed; HEIF and AVIF through libheif when it has
// the decoder). The type is the one the MIME database gives by content first, so a
// renamed file is judged by what it holds. PDF, SVG and camera RAW types (which
// inherit image/x-dcraw, and image/tiff too) are never images: only their small
// embedded previews, or a drawing without its text, would decode.
//
// All sets are built once on first use; every function is thread-safe and never
// throws.
#pragma once

#include <QString>
#include <QUrl>

#include <filesystem>
#include <optional>
#include <set>

#include "library/documents/SupportedFileKind.h"

namespace velquin::FileKinds {

// Not a local file URL -> nothing; otherwise forPath of its path.
std::optional<SupportedFileKind> forURL(const QUrl& url);

// A ".env" file -> text; else forContentType(contentTypeOf(path)).
std::optional<SupportedFileKind> forPath(const std::filesystem::path& path);

// The file's canonical MIME type name; nothing when the database gives none.
std::optional<QString> contentTypeOf(const std::filesystem::path& path);

std::optional<SupportedFileKind> forContentType(const QString& type);

// The last component is ".env", or begins with ".env." (both case-sensitive), or
// its extension lower-cased is "env".
bool isDotEnv(const std::filesystem::path& path);

bool isSupportedImage(const QString& type);

// text/plain, text/csv, text/tab-separated-values, application/json,
// application/x-yaml, application/xml, text/markdown, text/x-log.
const std::set<QString>& textTypes();

// The canonical image types that a decoder on this system reads.
const std::set<QString>& imageTypes();

}  // namespace velquin::FileKinds

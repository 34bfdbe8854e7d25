// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/documents/FileKinds.h"

#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QMimeType>
#include <libheif/heif.h>

#include <string>

#include "library/documents/TypeIdentifier.h"
#include "library/documents/WordDocumentType.h"

namespace velquin::FileKinds {
namespace {

// Camera RAW types inherit this type, so conforming to it catches every RAW subtype.
const QString kCameraRaw = QStringLiteral("image/x-dcraw");
const QString kSvg = QStringLiteral("image/svg+xml");

// A name the database does not know is inserted as given, so an exact lookup with that spelling
// still matches.
std::set<QString> canonicalSet(std::initializer_list<const char*> names) {
  std::set<QString> result;
  for (const char* name : names) {
    result.insert(TypeIdentifier::canonicalName(QString::fromLatin1(name)).value_or(name));
  }
  return result;
}

// fromStdString reads the bytes as UTF-8 before lower-casing.
QString lowerAscii(const std::string& text) { return QString::fromStdString(text).toLower(); }

// PDF, SVG and camera RAW files decode as images only partly (a preview, a
// drawing without its text), whatever their content resembles.
bool isRefusedImage(const QString& type) {
  // conformsTo follows inheritance, so a RAW type that also inherits image/tiff is still refused
  // here.
  return TypeIdentifier::conformsTo(type, TypeIdentifier::kPdf) || TypeIdentifier::conformsTo(type, kSvg) ||
         TypeIdentifier::conformsTo(type, kCameraRaw);
}

}  // namespace

const std::set<QString>& textTypes() {
  static const std::set<QString> types =
      canonicalSet({"text/plain", "text/csv", "text/tab-separated-values", "application/json",
                    "application/x-yaml", "application/xml", "text/markdown", "text/x-log"});
  return types;
}

const std::set<QString>& imageTypes() {
  // Built from the image readers present on first use; readers installed later are not seen.
  static const std::set<QString> types = [] {
    std::set<QString> result;
    for (const QByteArray& name : QImageReader::supportedMimeTypes()) {
      result.insert(TypeIdentifier::canonicalName(QString::fromLatin1(name)).value_or(QString::fromLatin1(name)));
    }
    // HEIF and AVIF are added only when libheif has the decoder, independent of Qt's own list.
    if (heif_have_decoder_for_format(heif_compression_HEVC)) {
      result.insert(TypeIdentifier::canonicalName("image/heif").value_or("image/heif"));
    }
    if (heif_have_decoder_for_format(heif_compression_AV1)) {
      result.insert(TypeIdentifier::canonicalName("image/avif").value_or("image/avif"));
    }
    return result;
  }();
  return types;
}

bool isDotEnv(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // ".env" and ".env.local" match here, but ".ENV" does not, because its only dot is at position
  // 0.
  if (name == ".env" || name.starts_with(".env.")) {
    return true;
  }
  const std::size_t dot = name.rfind('.');
  // dot != 0 keeps a hidden name such as ".env2" from being read as an extension. "prod.ENV"
  // passes because the extension is lower-cased first.
  return dot != std::string::npos && dot != 0 && lowerAscii(name.substr(dot + 1)) == "env";
}

std::optional<QString> contentTypeOf(const std::filesystem::path& path) {
  if (isDotEnv(path)) {
    return TypeIdentifier::kPlainText;
  }
  const QString file = QString::fromStdString(path.string());
  const QFileInfo info(file);
  const QMimeDatabase database;
  // Content sniffing is used only for a file that exists and can be read; otherwise the type comes
  // from the name alone.
  const bool readable = info.exists() && info.isReadable();
  const QMimeType type = database.mimeTypeForFile(
      file, readable ? QMimeDatabase::MatchDefault : QMimeDatabase::MatchExtension);
  // The content is re-examined only for a readable file whose type is invalid or has no kind.
  // Refused types such as PDF are never re-examined, so their content cannot turn them into
  // images.
  if (readable && (!type.isValid() || (!forContentType(type.name()) && !isRefusedImage(type.name())))) {
    // A name the database maps to a type without a kind (".pnm" names the
    // generic portable anymap, which no reader claims) does not hide a picture
    // that the content shows.
    const QMimeType content = database.mimeTypeForFile(file, QMimeDatabase::MatchContent);
    // Only a supported image found by content replaces the type; any other result keeps the type
    // found first.
    if (content.isValid() && isSupportedImage(content.name())) {
      return content.name();
    }
  }
  if (!type.isValid()) {
    return std::nullopt;
  }
  return type.name();
}

bool isSupportedImage(const QString& type) {
  const std::optional<QString> canonical = TypeIdentifier::canonicalName(type);
  // A type the database does not know is never an image.
  if (!canonical || isRefusedImage(*canonical)) {
    return false;
  }
  return imageTypes().contains(*canonical);
}

std::optional<SupportedFileKind> forContentType(const QString& type) {
  // The rules run in order and the first match wins, so anything conforming to PDF is a PDF before
  // any other test.
  if (TypeIdentifier::conformsTo(type, TypeIdentifier::kPdf)) {
    return SupportedFileKind::pdf;
  }
  if (wordDocumentType(type)) {
    return SupportedFileKind::word;
  }
  // An exact match, not conformance, so only the xlsx type itself becomes a spreadsheet.
  if (TypeIdentifier::equals(type, TypeIdentifier::kXlsx)) {
    return SupportedFileKind::spreadsheet;
  }
  // Canonicalising lets an alias match the canonical names stored in textTypes.
  const QString canonical = TypeIdentifier::canonicalName(type).value_or(type);
  if (textTypes().contains(canonical)) {
    return SupportedFileKind::text;
  }
  if (isSupportedImage(canonical)) {
    return SupportedFileKind::image;
  }
  return std::nullopt;
}

std::optional<SupportedFileKind> forPath(const std::filesystem::path& path) {
  // Returns before contentTypeOf, so a ".env" file needs no file-system access.
  if (isDotEnv(path)) {
    return SupportedFileKind::text;
  }
  const std::optional<QString> type = contentTypeOf(path);
  if (!type) {
    return std::nullopt;
  }
  return forContentType(*type);
}

std::optional<SupportedFileKind> forURL(const QUrl& url) {
  // Remote URLs such as http ones have no kind.
  if (!url.isLocalFile()) {
    return std::nullopt;
  }
  // The local path is converted to UTF-8 bytes for std::filesystem.
  return forPath(url.toLocalFile().toStdString());
}

}  // namespace velquin::FileKinds

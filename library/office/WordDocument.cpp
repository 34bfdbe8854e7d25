// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/WordDocument.h"

#include "library/documents/AnalysisError.h"
#include "library/documents/WordDocumentType.h"
#include "library/office/CompoundFile.h"
#include "library/office/DocReader.h"
#include "library/office/DocxReader.h"
#include "library/office/OdtReader.h"
#include "library/office/RtfReader.h"
#include "library/office/XmlStream.h"
#include "library/office/ZipArchive.h"

#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

namespace velquin {

namespace {

// The length is given explicitly so the view holds exactly the four signature bytes.
constexpr std::string_view zipSignature{"PK\x03\x04", 4};
constexpr std::string_view rtfSignature{"{\\rtf"};
constexpr std::string_view odtMimeType{"application/vnd.oasis.opendocument.text"};

// The whole file, or nothing when it cannot be read or is too large.
std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path) {
  std::error_code error;
  // With an error code the checks report failure instead of throwing; a missing path is not a
  // regular file.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // A file larger than maxWordFileSize is refused before any of it is read.
  if (error || size > maxWordFileSize) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A short read, for example of a file that shrank after its size was taken, gives nothing
  // instead of a partly zero buffer.
  if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return std::nullopt;
  return bytes;
}

std::string_view view(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

enum class PackageFormat { docx, odt, other };

PackageFormat packageFormat(const ZipArchive& archive) {
  // The docx test comes first, so a package that passes both tests is read as docx.
  if (archive.entryNamed("[Content_Types].xml")) return PackageFormat::docx;
  if (const std::optional<std::vector<std::uint8_t>> mimetype = archive.dataNamed("mimetype")) {
    // Trimmed, so a "mimetype" entry ending in a newline still names ODF text.
    if (QString::fromUtf8(view(*mimetype).data(), static_cast<qsizetype>(mimetype->size())).trimmed() ==
        QLatin1String(odtMimeType.data(), static_cast<qsizetype>(odtMimeType.size()))) {
      return PackageFormat::odt;
    }
  }
  return PackageFormat::other;
}

bool holdsEmbeddedFiles(const ZipArchive& archive, PackageFormat format) {
  for (const ZipArchive::Entry& entry : archive.entries()) {
    const std::string_view name = entry.name;
    // Folder entries ending in "/" are not embedded files.
    if (format == PackageFormat::docx && name.starts_with("word/embeddings/") && !name.ends_with('/')) return true;
    if (format == PackageFormat::odt && name.starts_with("Object ") && !name.ends_with('/')) return true;
  }
  return false;
}

bool holdsComments(const ZipArchive& archive, PackageFormat format) {
  if (format == PackageFormat::odt) {
    const std::optional<std::string> content = packagePart(archive, "content.xml");
    if (!content) return false;
    bool found = false;
    // The first callback notes every element name and returns false for each, which, as the
    // shared-strings reader's use of this walk shows, hands nothing to the second callback.
    XmlStream::walk(
        *content,
        [&](int, std::string_view name) {
          found = found || name == "annotation";
          return false;
        },
        [](xmlNode*) { return true; });
    return found;
  }
  for (const ZipArchive::Entry& entry : archive.entries()) {
    // Any entry such as "word/comments.xml" or "word/commentsExtended.xml" counts.
    if (entry.name.starts_with("word/comments") && entry.name.ends_with(".xml")) return true;
  }
  return false;
}

WordFile readPackage(std::vector<std::uint8_t> bytes) {
  const ZipArchive archive(std::move(bytes));
  const PackageFormat format = packageFormat(archive);
  switch (format) {
    case PackageFormat::docx:
      return {readDocx(archive), holdsEmbeddedFiles(archive, format), holdsComments(archive, format)};
    case PackageFormat::odt:
      return {readOdt(archive), holdsEmbeddedFiles(archive, format), holdsComments(archive, format)};
    case PackageFormat::other: break;
  }
  // A ZIP archive that is neither docx nor odt has no reader.
  throw AnalysisError::unreadable();
}

int packagePictureCount(std::vector<std::uint8_t> bytes) {
  const ZipArchive archive(std::move(bytes));
  const PackageFormat format = packageFormat(archive);
  int count = 0;
  for (const ZipArchive::Entry& entry : archive.entries()) {
    const std::string_view name = entry.name;
    // Every "word/media/" entry counts for docx, a folder entry too, unlike odt.
    if (format == PackageFormat::docx && name.starts_with("word/media/")) ++count;
    if (format == PackageFormat::odt && name.starts_with("Pictures/") && !name.ends_with('/')) ++count;
  }
  return count;
}

}  // namespace

RichText loadWordDocument(const std::filesystem::path& path, const QString& contentType) {
  return loadWordFile(path, contentType).text;
}

WordFile loadWordFile(const std::filesystem::path& path, const QString& contentType) {
  // The type is checked outside the try block, so unsupportedType reaches the caller unchanged.
  if (!wordDocumentType(contentType)) throw AnalysisError::unsupportedType();
  try {
    std::optional<std::vector<std::uint8_t>> bytes = readFile(path);
    if (!bytes) throw AnalysisError::unreadable();
    const std::string_view text = view(*bytes);
    // ZIP is tested before RTF and the compound-file signature; the name and type play no part in
    // this choice.
    if (text.starts_with(zipSignature)) return readPackage(std::move(*bytes));
    if (text.starts_with(rtfSignature)) return {readRtf(text)};
    if (text.starts_with(compoundFileSignature)) return {readDoc(text)};
  } catch (const AnalysisError&) {
    // An AnalysisError a reader throws, such as tooLarge, passes through; any other standard
    // exception becomes unreadable.
    throw;
  } catch (const std::exception&) {
    throw AnalysisError::unreadable();
  }
  // Reached when no signature matches.
  throw AnalysisError::unreadable();
}

int wordImageCount(const std::filesystem::path& path, const QString& contentType) {
  try {
    // Everything runs inside the try block, so any failure, unreadable input included, gives 0.
    if (!wordDocumentType(contentType)) return 0;
    std::optional<std::vector<std::uint8_t>> bytes = readFile(path);
    if (!bytes) return 0;
    const std::string_view text = view(*bytes);
    if (text.starts_with(rtfSignature)) return countRtfPictures(text);
    if (text.starts_with(zipSignature)) return packagePictureCount(std::move(*bytes));
    // A doc file or an unknown signature counts no pictures.
    return 0;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace velquin

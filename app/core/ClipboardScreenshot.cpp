// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/ClipboardScreenshot.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

#include "app/core/PrivateFolders.h"
#include "library/documents/ClipboardImage.h"
#include "library/documents/QtFileName.h"
#include "library/images/ImageLimits.h"
#include "library/redaction/FileError.h"

namespace velquin::ClipboardScreenshot {
namespace {

// A copy larger than this is put on the clipboard as a file only.
constexpr qint64 kMaxImageBytes = 256LL * 1024 * 1024;

// Process-wide state that copy() sets and lastWrittenChangeCount() reports. The function-local
// static is built on first use.
std::optional<std::int64_t>& lastWritten() {
  static std::optional<std::int64_t> count;
  return count;
}

// The image copy() put on the clipboard last, or none. lastWrittenImage() hands out this value.
std::optional<WrittenImage>& lastImage() {
  static std::optional<WrittenImage> image;
  return image;
}

// The SHA-256 digest that copy() stores and holdsImage() compares against the clipboard's bytes.
QByteArray digestOf(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The whole file, read by its path's bytes; none when it cannot be read or is
// larger than kMaxImageBytes.
std::optional<QByteArray> readImageFile(const std::filesystem::path& file) {
  const QtFileName name(file);
  QFile in(name.text());
  // An unopenable file, a file over kMaxImageBytes or an empty one gives nothing, and copy() then
  // puts the files on the clipboard without an image.
  if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxImageBytes) return std::nullopt;
  QByteArray bytes = in.readAll();
  if (bytes.isEmpty()) return std::nullopt;
  return bytes;
}

// The decoded image without any of the original's metadata.
std::optional<QImage> decode(const QByteArray& bytes, const QByteArray& format) {
  ensureDecoderLimits();
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  // The size comes from the header, so an image over kMaxFramePixels is refused before its pixels
  // are decoded. An unreadable header gives an invalid size and no image.
  const QSize size = reader.size();
  if (!size.isValid() || qint64(size.width()) * size.height() > kMaxFramePixels) {
    return std::nullopt;
  }
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  // Palette images become 32-bit, keeping alpha when present, so the raw-bits copy below needs no
  // colour table.
  if (image.colorCount() > 0) {
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                          : QImage::Format_RGB32);
  }
  // A view of the pixels alone: no text chunks, colour profile or resolution.
  return QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                image.format())
      .copy();
}

std::optional<QByteArray> pngBytes(ClipboardPort& clipboard) {
  QByteArray png = clipboard.data(QStringLiteral("image/png"));
  // PNG bytes are taken exactly as served, with no decoding or stripping.
  if (!png.isEmpty()) return png;
  static const std::pair<const char*, const char*> kConvertible[] = {
      {"image/tiff", "tiff"}, {"image/bmp", "bmp"}, {"image/jpeg", "jpeg"}};
  // Types are tried in this order. A type that is absent, fails to decode or fails to encode falls
  // through to the next one.
  for (const auto& [mimeType, format] : kConvertible) {
    const QByteArray bytes = clipboard.data(QString::fromLatin1(mimeType));
    if (bytes.isEmpty()) continue;
    const std::optional<QImage> image = decode(bytes, format);
    if (!image) continue;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "png");
    // Quality 80 is zlib level 1: the file only feeds the redaction, so speed wins.
    writer.setQuality(80);
    if (writer.write(*image)) return png;
    // Clears the buffer so a failed encoding leaves no partial bytes behind.
    png.clear();
  }
  return std::nullopt;
}

void writeFile(const std::filesystem::path& file, const QByteArray& bytes) {
  QSaveFile out(QFile::decodeName(file.c_str()));
  // The mode is set on the temporary file before any byte goes in. Any failed step throws, and
  // only commit() makes the final name appear.
  if (!out.open(QIODevice::WriteOnly) || ::fchmod(out.handle(), 0600) != 0 ||
      out.write(bytes) != bytes.size() || !out.commit()) {
    // A failure that left errno at 0 is reported as EIO. writeImage() clears errno beforehand, so
    // a stale value from an earlier call is not reported.
    throw FileError::writeFailure(errno == 0 ? EIO : errno, file, "save the screenshot");
  }
}

// The clipboard's image written as save() does, without comparing the change count.
std::filesystem::path writeImage(ClipboardPort& clipboard, const QDateTime& moment) {
  const std::optional<QByteArray> png = pngBytes(clipboard);
  if (!png) throw Problem(Problem::Case::noImage);
  // Each save gets a folder of its own, so removing the file's parent on cancellation removes only
  // this save.
  const std::filesystem::path folder = PrivateFolders::makeClipboardFolder();
  const QString name =
      ClipboardImage::fileName(moment, QTimeZone::systemTimeZoneId());
  // encodeName gives the name's native bytes, which are joined to the folder as a path.
  const std::filesystem::path file = folder / QFile::encodeName(name).toStdString();
  errno = 0;
  writeFile(file, *png);
  return file;
}

Task saveJob(ClipboardPort& clipboard, QThreadPool& pool, QPointer<QObject> owner,
             QDateTime moment, std::function<void(std::filesystem::path)> saved,
             std::function<void(std::exception_ptr)> failed) {
  // Awaiters are named: GCC 12 destroys a temporary awaiter's members twice.
  auto job = onWorker(pool, [&clipboard, moment] { return writeImage(clipboard, moment); });
  // The worker's result or exception is held here, so both reach the GUI side only after the
  // cancellation check.
  std::optional<std::filesystem::path> file;
  std::exception_ptr error;
  try {
    file = co_await job;
  } catch (...) {
    error = std::current_exception();
  }
  // Checked after the worker finishes. If the owner was destroyed or the task cancelled in the
  // meantime, a saved file's folder is removed and no callback runs. A failure with no file simply
  // ends.
  if (!owner || isCancelled()) {
    if (file) PrivateFolders::removeOwnedFolder(file->parent_path());
    co_return;
  }
  if (file) {
    saved(*file);
  } else {
    failed(error);
  }
}

}  // namespace

QString Problem::errorDescription() const {
  // Both this and what() give the same two sentences. This one returns an empty string only for a
  // Case value outside the enum.
  switch (case_) {
    case Case::changed:
      return QStringLiteral("The clipboard changed. Copy the screenshot again.");
    case Case::noImage:
      return QStringLiteral("The clipboard doesn't hold an image anymore.");
  }
  return {};
}

const char* Problem::what() const noexcept {
  return case_ == Case::changed ? "The clipboard changed. Copy the screenshot again."
                                : "The clipboard doesn't hold an image anymore.";
}

std::filesystem::path save(ClipboardPort& clipboard, std::int64_t changeCount) {
  return save(clipboard, changeCount, QDateTime::currentDateTime());
}

std::filesystem::path save(ClipboardPort& clipboard, std::int64_t changeCount,
                           const QDateTime& moment) {
  // Compared before anything is read or created, so a stale offer leaves no folder behind.
  if (clipboard.changeCount() != changeCount) throw Problem(Problem::Case::changed);
  return writeImage(clipboard, moment);
}

Task saveOnWorker(ClipboardPort& clipboard, std::int64_t changeCount, QThreadPool& pool,
                  QPointer<QObject> owner, std::function<void(std::filesystem::path)> saved,
                  std::function<void(std::exception_ptr)> failed) {
  // Thrown synchronously on the GUI thread before any job starts. The file's name time is also
  // taken here, at the call, not when the worker runs.
  if (clipboard.changeCount() != changeCount) throw Problem(Problem::Case::changed);
  return saveJob(clipboard, pool, std::move(owner), QDateTime::currentDateTime(),
                 std::move(saved), std::move(failed));
}

std::optional<std::filesystem::path> imageCopy(const std::vector<Pile::Item>& batch,
                                               const std::vector<TrayEntry>& entries) {
  std::optional<std::filesystem::path> chosen;
  std::optional<std::filesystem::file_time_type> chosenSaved;
  for (const Pile::Item& item : batch) {
    if (!item.fromClipboard) continue;
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const TrayEntry& made) {
      // Matched by lexically normal path, so "a/./b.png" and "a/b.png" count as the same original.
      return made.original.lexically_normal() == item.url.lexically_normal();
    });
    if (entry == entries.end()) continue;
    std::error_code error;
    const std::filesystem::file_time_type saved = std::filesystem::last_write_time(item.url, error);
    // Trace: item A saved at 10 is chosen; item B saved at 5 is skipped because 5 < 10. With equal
    // times the test fails, so the later item wins.
    if (!error && chosenSaved && saved < *chosenSaved) continue;
    chosen = entry->redacted;
    // An unreadable time is stored as none, so the next matching item replaces this choice
    // whatever its time.
    chosenSaved = error ? std::nullopt : std::optional(saved);
  }
  return chosen;
}

void copy(ClipboardPort& clipboard, const std::vector<std::filesystem::path>& files,
          const std::optional<std::filesystem::path>& image) {
  ClipboardContent content;
  content.files = files;
  if (image) {
    const QString name = QFile::decodeName(image->c_str());
    // The type comes from the extension only. A non-image type puts the files on the clipboard
    // alone.
    const QString type =
        QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
    if (type.startsWith(QLatin1String("image/"))) {
      if (std::optional<QByteArray> bytes = readImageFile(*image)) {
        content.imageType = type;
        content.imageBytes = std::move(*bytes);
      }
    }
  }
  clipboard.write(content);
  // Read after write(), so the recorded count includes this program's own change.
  lastWritten() = clipboard.changeCount();
  lastImage() = content.imageBytes.isEmpty()
                    ? std::nullopt
                    : std::optional(WrittenImage{content.imageType, digestOf(content.imageBytes),
                                                 content.imageBytes});
}

void removeLeftovers() {
  std::filesystem::path base;
  try {
    base = PrivateFolders::base();
  } catch (const PrivateFolderError&) {
    return;
  }
  std::error_code error;
  std::vector<std::filesystem::path> leftovers;
  // Iteration stops quietly at the first error. The folders are collected first and removed
  // afterwards, so deleting does not disturb the directory iteration.
  for (auto it = std::filesystem::directory_iterator(base, error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    // Only entries whose name starts with the clipboard prefix are collected. The removal itself
    // skips links, files and foreign folders.
    if (it->path().filename().string().starts_with(PrivateFolders::clipboardPrefix)) {
      leftovers.push_back(it->path());
    }
  }
  for (const std::filesystem::path& folder : leftovers) PrivateFolders::removeOwnedFolder(folder);
}

std::optional<std::int64_t> lastWrittenChangeCount() { return lastWritten(); }

std::optional<WrittenImage> lastWrittenImage() { return lastImage(); }

bool holdsImage(const ClipboardPort& clipboard, const WrittenImage& image) {
  const QByteArray bytes = clipboard.data(image.type);
  // Fast path: the identical bytes under the written type.
  if (!bytes.isEmpty() && digestOf(bytes) == image.digest) return true;
  // A clipboard manager may serve the same picture encoded anew.
  QStringList types{image.type};
  // The types are deduplicated, with the written type first.
  for (const char* type : {"image/png", "image/tiff", "image/bmp", "image/jpeg"}) {
    if (!types.contains(QLatin1String(type))) types << QString::fromLatin1(type);
  }
  for (const QString& type : types) {
    const QByteArray served = clipboard.data(type);
    if (served.isEmpty()) continue;
    // An empty format lets QImageReader detect the format from the bytes.
    const std::optional<QImage> picture = decode(served, {});
    if (!picture) continue;
    const std::optional<QImage> written = decode(image.bytes, {});
    // Only the first decodable served image is compared. Converting both to ARGB32 makes a PNG and
    // a re-encoded TIFF of the same pixels compare equal.
    return written && written->convertToFormat(QImage::Format_ARGB32) ==
                          picture->convertToFormat(QImage::Format_ARGB32);
  }
  // No served image decoded, so the clipboard is taken not to hold the written image.
  return false;
}

}  // namespace velquin::ClipboardScreenshot

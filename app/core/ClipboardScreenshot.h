// SPDX-License-Identifier: GPL-3.0-or-later
// Screenshots copied to the clipboard: saved as PNG files to redact, and the
// redacted copies put back on the clipboard.
//
// GUI thread only. save() first compares the clipboard's change count with the
// offer's (Problem::changed, nothing created), then takes "image/png" bytes
// unchanged, else the first of "image/tiff", "image/bmp" and "image/jpeg" that
// decodes within kMaxFramePixels, re-encoded as PNG without metadata
// (Problem::noImage when none does). The file goes into a new private
// "Velquin-clipboard-<UUID>" folder under the name ClipboardImage::fileName gives
// for now in the system time zone, written atomically with mode 0600. Folder and
// file failures throw PrivateFolderError or FileError.
//
// saveOnWorker() is save() that keeps the GUI thread free: it compares the change
// count at once (throwing Problem::changed, nothing started), then reads, encodes
// and writes as a job on `pool` and calls `saved` with the file, or `failed` with
// what save() would have thrown, on the GUI thread. When `owner` is gone or the
// returned task was cancelled by then, neither is called and the file's folder is
// removed. An interrupted write leaves no file under the final name.
//
// X11's clipboard holds one image. imageCopy() picks the redacted copy that
// becomes it after a batch: the copy of the batch's clipboard screenshot saved
// last (a save needs its screenshot still on the clipboard, so the one saved last
// is the one copied last; equal or unreadable times go to the later item);
// nothing when no clipboard screenshot of the batch produced a copy. copy()
// replaces the clipboard's content with every copy as a file plus, when `image`
// is given and its type (by extension) is an image, its bytes (read by the path's
// bytes) under that type; it then records the change count read after the write
// as lastWrittenChangeCount(), and the image's type and SHA-256 digest as
// lastWrittenImage() (none when no image went on), so the watcher can tell the
// program's own write from a new screenshot, also once a clipboard manager has
// taken the clipboard over with the image alone: holdsImage() reads the bytes
// under the written image's type and compares their digest; when they differ (a
// manager re-encodes what it serves), it decodes the first image the clipboard
// holds under the written type, "image/png", "image/tiff", "image/bmp" or
// "image/jpeg" (within kMaxFramePixels) and compares its pixels with the written
// image's. holdsImage() may run on any thread; the rest is GUI thread only.
// removeLeftovers() deletes the "Velquin-clipboard-" folders in the private base
// only, through the safe removal; links, files and foreign folders stay.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/core/ClipboardPort.h"
#include "app/core/Pile.h"
#include "app/core/Task.h"
#include "library/tray/TrayEntry.h"

namespace velquin::ClipboardScreenshot {

class Problem : public std::exception {
 public:
  enum class Case { changed, noImage };

  explicit Problem(Case problemCase) : case_(problemCase) {}

  Case problemCase() const { return case_; }
  // "The clipboard changed. Copy the screenshot again." or "The clipboard doesn't
  // hold an image anymore."
  QString errorDescription() const;
  const char* what() const noexcept override;

  friend bool operator==(const Problem& a, const Problem& b) { return a.case_ == b.case_; }

 private:
  Case case_;
};

std::filesystem::path save(ClipboardPort& clipboard, std::int64_t changeCount);
// The same, naming the file after `moment` instead of now.
std::filesystem::path save(ClipboardPort& clipboard, std::int64_t changeCount,
                           const QDateTime& moment);
Task saveOnWorker(ClipboardPort& clipboard, std::int64_t changeCount, QThreadPool& pool,
                  QPointer<QObject> owner, std::function<void(std::filesystem::path)> saved,
                  std::function<void(std::exception_ptr)> failed);
std::optional<std::filesystem::path> imageCopy(const std::vector<Pile::Item>& batch,
                                               const std::vector<TrayEntry>& entries);
void copy(ClipboardPort& clipboard, const std::vector<std::filesystem::path>& files,
          const std::optional<std::filesystem::path>& image);
void removeLeftovers();
std::optional<std::int64_t> lastWrittenChangeCount();

// An image the program put on the clipboard: its MIME type, SHA-256 digest and
// bytes.
struct WrittenImage {
  QString type;
  QByteArray digest;
  QByteArray bytes;

  friend bool operator==(const WrittenImage&, const WrittenImage&) = default;
};
std::optional<WrittenImage> lastWrittenImage();
bool holdsImage(const ClipboardPort& clipboard, const WrittenImage& image);

}  // namespace velquin::ClipboardScreenshot

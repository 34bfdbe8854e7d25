// SPDX-License-Identifier: GPL-3.0-or-later
// Small pictures of files for the tray's cards and the pile.
//
// request(path, done) calls done at most once, from any thread, with a bitmap of
// at most 360x300 pixels or with nothing.
//
// FileThumbnailGenerator works on a pool of two threads of its own, by the file's
// kind (FileKinds::forPath), opening the file by its path's bytes (QtFileName):
//   - image and PDF: the first frame or page (ChildPageRenderer::thumbnail at 360
//     pixels on the long side, a PDF page drawn in a render child), smoothly
//     scaled down to fit 360x300;
//   - text: the first 8 KiB, without a character cut in two at the end, decoded as
//     the analyser decodes text files, drawn as the first 30 lines in DejaVu Sans
//     Mono 9 px, black on a white 212x300 page;
//   - word-processing, spreadsheet, no kind, an unreadable file, a locked PDF:
//     nothing, at once, so the caller never waits for its time-out.
// Its destructor waits for the requests under way.
#pragma once

#include <QImage>
#include <QThreadPool>

#include <filesystem>
#include <functional>
#include <optional>

namespace velquin {

class ThumbnailGenerator {
 public:
  using Done = std::function<void(std::optional<QImage>)>;

  virtual ~ThumbnailGenerator() = default;
  virtual void request(const std::filesystem::path& path, Done done) = 0;
};

class FileThumbnailGenerator final : public ThumbnailGenerator {
 public:
  FileThumbnailGenerator();
  ~FileThumbnailGenerator() override;

  void request(const std::filesystem::path& path, Done done) override;

 private:
  QThreadPool pool_;
};

// What FileThumbnailGenerator answers for `path`, on the calling thread.
std::optional<QImage> makeThumbnail(const std::filesystem::path& path);

}  // namespace velquin

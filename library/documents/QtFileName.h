// SPDX-License-Identifier: GPL-3.0-or-later
// A name Qt's file interfaces open as the given file, whatever bytes its path holds.
//
// A file-system path is a string of bytes; Qt names files with text and turns
// bytes that are not valid UTF-8 into replacement characters, which name another
// file. QtFileName gives the path's text when it turns back into the same bytes;
// otherwise it opens the file itself (O_PATH, no read access needed yet) and gives
// "/proc/self/fd/N", which opens the same file for as long as this object lives.
// A path that cannot be opened gives its text, so the caller's own open fails as
// it would have. Use it only to read: the name exists only while the object does.
// Not copyable; never throws.
#pragma once

#include <QString>

#include <filesystem>

namespace velquin {

class QtFileName {
 public:
  explicit QtFileName(const std::filesystem::path& path);
  ~QtFileName();
  QtFileName(const QtFileName&) = delete;
  QtFileName& operator=(const QtFileName&) = delete;

  const QString& text() const { return text_; }

  // Whether `path` survives the trip to Qt text and back.
  static bool isExactAsText(const std::filesystem::path& path);

 private:
  int descriptor_ = -1;
  QString text_;
};

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// File-system paths as Qt text, through the local file-name encoding, so a path that
// is valid UTF-8 names the same file (one that is not only shows as text: its
// invalid bytes read as U+FFFD).
//
// shownFileName() is a file name as one line of text for the user: each control
// character (U+0000 to U+001F and U+007F, a line feed or a tab included) is shown
// as its visible symbol from the Control Pictures block (U+2400 to U+241F, U+2421),
// so the whole name, its extension included, stays on one line.
#pragma once

#include <QFile>
#include <QString>

#include <filesystem>

namespace velquin {

inline QString pathText(const std::filesystem::path& path) {
  return QFile::decodeName(path.native().c_str());
}

inline QString shownFileName(const std::filesystem::path& path) {
  QString name = pathText(path.filename());
  for (QChar& character : name) {
    const char16_t unit = character.unicode();
    if (unit < 0x20) character = QChar(char16_t(0x2400 + unit));
    if (unit == 0x7F) character = QChar(char16_t(0x2421));
  }
  return name;
}

}  // namespace velquin

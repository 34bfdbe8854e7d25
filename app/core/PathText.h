// SPDX-License-Identifier: GPL-3.0-or-later
// File-system paths as Qt text, through the local file-name encoding, so a path that
// is valid UTF-8 names the same file (one that is not only shows as text: its
// invalid bytes read as U+FFFD). Text is for showing and matching only: a file is
// opened, read and written by its path's bytes.
//
// shownName() is a name as one line of text for the user, whoever made it: each
// control character (U+0000 to U+001F and U+007F, a line feed or a tab included)
// is shown as its visible symbol from the Control Pictures block (U+2400 to
// U+241F, U+2421), so the whole name, its extension included, stays on one line;
// and the characters that change the direction of text (the marks U+061C, U+200E
// and U+200F, the embeddings and overrides U+202A to U+202E, the isolates U+2066
// to U+2069) are removed, so neither the name nor the text after it can show
// reversed ("report<RLO>fdp.exe<PDF>.pdf" shows as "reportfdp.exe.pdf", never as
// "reportexe.pdf.pdf"). shownFileName() is shownName() of a path's last component.
//
// shownFolder() is a folder as the settings window shows it: one inside the home
// folder `home` as "~/...", any other whole; through shownName() like a name.
#pragma once

#include <QFile>
#include <QString>

#include <filesystem>

namespace velquin {

inline QString pathText(const std::filesystem::path& path) {
  return QFile::decodeName(path.native().c_str());
}

inline QString shownName(QString name) {
  name.removeIf([](QChar character) {
    const char16_t unit = character.unicode();
    return unit == 0x061C || unit == 0x200E || unit == 0x200F || (unit >= 0x202A && unit <= 0x202E) ||
           (unit >= 0x2066 && unit <= 0x2069);
  });
  for (QChar& character : name) {
    const char16_t unit = character.unicode();
    if (unit < 0x20) character = QChar(char16_t(0x2400 + unit));
    if (unit == 0x7F) character = QChar(char16_t(0x2421));
  }
  return name;
}

inline QString shownFileName(const std::filesystem::path& path) {
  return shownName(pathText(path.filename()));
}

inline QString shownFolder(const std::filesystem::path& folder, const QString& home) {
  const QString path = pathText(folder);
  if (!home.isEmpty() && path.startsWith(home + QLatin1Char('/'))) {
    return shownName(QLatin1Char('~') + path.mid(home.size()));
  }
  return shownName(path);
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// One redacted copy shown in the tray.
//
// Every field is fixed when the entry is made; the entry lives in memory only.
// Two entries are equal when all seven fields are equal: the ids, both paths, the
// summaries, the details element by element in order, the dates exactly, and the
// flags. Texts are UTF-8.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "library/tray/Date.h"
#include "library/tray/Uuid.h"

namespace velquin {

struct TrayEntry {
  Uuid id;                           // a fresh identifier for every copy
  std::filesystem::path original;    // the file the user dropped or the screenshot offered
  std::filesystem::path redacted;    // the redacted copy as written
  std::string summary;               // one line on the result
  std::vector<std::string> details;  // further short notes, in display order
  Date date;                         // when the copy was made: the start of its retention
  bool ownedByApp = false;           // the copy lies in the application's own folder

  friend bool operator==(const TrayEntry&, const TrayEntry&) = default;
};

}  // namespace velquin

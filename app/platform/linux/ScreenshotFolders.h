// SPDX-License-Identifier: GPL-3.0-or-later
// Where this desktop's screenshot tools save, and how they name their files.
//
// folders: the XDG Pictures folder, in it "Screenshots" and GNOME Shell's
// translation of it (dgettext("gnome-shell", "Screenshots")), and Spectacle's
// [General]/[Save] defaultSaveLocation from $XDG_CONFIG_HOME/spectaclerc when set;
// each once, in that order, whether or not it exists yet. isScreenshotsFolder is
// true for the "Screenshots" folders, whose image files count as screenshots
// whatever their names. rules: the English "Screenshot from" prefix and GNOME
// Shell's translation of "Screenshot from %s", and Spectacle's saveFilenameFormat.
// Read from the environment at the call; nothing fails.
#pragma once

#include <QString>

#include <filesystem>
#include <vector>

#include "app/core/ScreenshotNames.h"

namespace velquin {

struct ScreenshotFolder {
  std::filesystem::path path;
  bool isScreenshotsFolder = false;
};

struct ScreenshotFolders {
  std::vector<ScreenshotFolder> folders;
  ScreenshotNames::Rules rules;

  static ScreenshotFolders current();
};

}  // namespace velquin

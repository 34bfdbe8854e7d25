// SPDX-License-Identifier: GPL-3.0-or-later
// Where this desktop's screenshot tools save, and how they name their files.
//
// folders: the XDG Pictures folder, in it "Screenshots" and GNOME Shell's
// translation of it (dgettext("gnome-shell", "Screenshots")), the XDG Desktop
// folder, Spectacle's defaultSaveLocation ([Save], older versions [General]) from
// $XDG_CONFIG_HOME/spectaclerc and Xfce Screenshooter's screenshot_dir (top level
// or [Preferences]) from $XDG_CONFIG_HOME/xfce4/xfce4-screenshooter when set; each
// once, in that order, whether or not it exists yet; the XDG folders carry the
// user's localised names. isScreenshotsFolder is true for the "Screenshots"
// folders, whose image files count as screenshots whatever their names. rules:
// GNOME Shell's translation of "Screenshot from %s", Spectacle's
// saveFilenameFormat and Xfce Screenshooter's title, on top of the English
// defaults ScreenshotNames knows. Read from the environment at the call; nothing
// fails.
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

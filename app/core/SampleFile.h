// SPDX-License-Identifier: GPL-3.0-or-later
// Where the welcome window's sample lives: sampleFolder() is the "Sample" folder
// beside the application's folder of copies (the parent of appFolderURL()).
// isSampleFile(file) is true when `file` lies inside that folder
// (AppFolderCleanup::isInside: normalised, links resolved, the folder itself not).
#pragma once

#include <filesystem>

namespace velquin {

std::filesystem::path sampleFolder();
bool isSampleFile(const std::filesystem::path& file);

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/SampleFile.h"

#include "library/tray/AppFolder.h"
#include "library/tray/AppFolderCleanup.h"

namespace velquin {

// The folder is worked out on each call as a sibling of appFolderURL(); it is not created here.
std::filesystem::path sampleFolder() { return appFolderURL().parent_path() / "Sample"; }

bool isSampleFile(const std::filesystem::path& file) {
  return AppFolderCleanup::isInside(file, sampleFolder());
}

}  // namespace velquin

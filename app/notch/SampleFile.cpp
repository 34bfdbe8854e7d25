// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/notch/SampleFile.h"

#include "library/tray/AppFolder.h"
#include "library/tray/AppFolderCleanup.h"

namespace velquin {

// True when the file lies inside the "Sample" folder next to the application's folder, the parent
// of appFolderURL().
bool isSampleFile(const std::filesystem::path& file) {
  return AppFolderCleanup::isInside(file, appFolderURL().parent_path() / "Sample");
}

}  // namespace velquin

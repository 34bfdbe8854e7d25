// SPDX-License-Identifier: GPL-3.0-or-later
// Where new screenshot files come from.
//
// start(since, added) reports, through `added` on the GUI thread, the paths of
// screenshot files created at or after `since` (wall clock), until stop(). A path
// may be reported more than once. Starting again replaces the callback.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "library/tray/Date.h"

namespace velquin {

class ScreenshotFileSource {
 public:
  using AddedPaths = std::function<void(const std::vector<std::filesystem::path>&)>;

  virtual ~ScreenshotFileSource() = default;
  virtual void start(Date since, AddedPaths added) = 0;
  virtual void stop() = 0;
};

}  // namespace velquin

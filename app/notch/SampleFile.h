// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a file is the welcome window's sample: it lies inside the "Sample" folder
// beside the application's folder of copies.
#pragma once

#include <filesystem>

namespace velquin {

bool isSampleFile(const std::filesystem::path& file);

}  // namespace velquin

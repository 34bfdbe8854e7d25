// SPDX-License-Identifier: GPL-3.0-or-later
// The icon of a file, for cards that have no thumbnail.
//
// fileIcon(path) is a 64x64 pixel image at device pixel ratio 2 (32x32 logical),
// never null. The type comes from the name alone, so the file is never read: the
// icon theme's icon for the MIME type, else its generic icon, else an icon painted
// here: a page with a folded corner and the mark of its kind (image, PDF, text,
// word-processing, spreadsheet, anything else). GUI thread only.
#pragma once

#include <QImage>

#include <filesystem>

namespace velquin {

QImage fileIcon(const std::filesystem::path& path);

}  // namespace velquin

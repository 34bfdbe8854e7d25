// SPDX-License-Identifier: GPL-3.0-or-later
// Moving a finished copy into its folder without ever replacing or deleting a file
// that this code did not create.
//
// moveNumbered tries the file's own name, then stem + " 2" + extension, " 3", ...
// up to 9,999 names. A name is taken when anything exists there (a dangling
// symbolic link included). The move is renameat2(RENAME_NOREPLACE), so a file that
// appears at the target meanwhile is never replaced; across file systems the copy
// is written to a target opened with O_CREAT|O_EXCL, synced, and the source then
// unlinked. When that copy fails, only the file this call created is unlinked.
//
// placeCopy moves the copy into the destination's folder (which is never
// created); when there is none, or that move fails for any reason, it creates the
// fallback folder with its parents and moves the copy there. A fallback folder
// that is, or lies directly in, a symbolic link is never used (the program deletes
// its own copies there, and a link leads to files that are not its own): that
// fails as an unusable folder does. When the destination's move failed, its error
// is the reason kept with a copy placed in the fallback folder, and the error
// thrown when the fallback fails too: the user chose that folder, so its failure
// is the one to explain.
#pragma once

#include <filesystem>
#include <string>

#include "library/redaction/FileError.h"
#include "library/redaction/OutputDestination.h"

namespace velquin::OutputPlacement {

constexpr int kMaxNumberedNames = 9999;

// Moves `file` into `folder` under the first free name and returns the new path.
// Throws FileError: fileWriteFileExists after 9,999 taken names, the move's or
// copy's error otherwise.
std::filesystem::path moveNumbered(const std::filesystem::path& file,
                                   const std::filesystem::path& folder);

struct PlacedCopy {
  std::filesystem::path url;
  bool savedInFallback = false;
  // Why the destination could not take the copy; empty when it was not tried
  // (no destination, or an original in a transient folder) or took it.
  std::string fallbackReason;

  friend bool operator==(const PlacedCopy&, const PlacedCopy&) = default;
};

// Places the finished `copy` for `original` as described above. Throws FileError
// when the fallback folder cannot be created or used or the move into it fails
// (the destination's error when that was tried and failed).
PlacedCopy placeCopy(const std::filesystem::path& copy, const OutputDestination& destination,
                     const std::filesystem::path& original,
                     const std::filesystem::path& fallbackFolder);

}  // namespace velquin::OutputPlacement

// SPDX-License-Identifier: GPL-3.0-or-later
// Temporary folders only this user can enter, and their safe removal.
//
// The base is "$XDG_RUNTIME_DIR/velquin" when that variable names an absolute
// directory owned by this user with mode 0700, else QDir::tempPath() +
// "/velquin-<uid>". It is created with mode 0700 when missing and then checked
// with lstat: it must be a real directory (not a link), owned by this user, with
// mode exactly 0700; anything else throws PrivateFolderError. Both places count
// as transient folders for OutputLocation, so no copy is ever placed beside an
// original that lies there.
//
// Removal never follows a link: removeOwnedFolder deletes a path only when lstat
// shows a real directory owned by this user, and then removes it with everything
// in it without descending into linked folders.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace velquin {

class PrivateFolderError : public std::runtime_error {
 public:
  PrivateFolderError() : std::runtime_error("Couldn't create a private temporary folder") {}
};

namespace PrivateFolders {

inline constexpr std::string_view clipboardPrefix = "Velquin-clipboard-";

// Creates and checks the base; throws PrivateFolderError.
std::filesystem::path base();

// A new folder "Velquin-clipboard-<UUID>" (upper-case UUID) in the base, mode 0700;
// an existing entry of that name is an error. Throws PrivateFolderError.
std::filesystem::path makeClipboardFolder();

// Whether `path` is a real directory (lstat) owned by this user.
bool isOwnedFolder(const std::filesystem::path& path);

// Removes `path` and its contents when isOwnedFolder; true when it is gone.
bool removeOwnedFolder(const std::filesystem::path& path);

}  // namespace PrivateFolders
}  // namespace velquin

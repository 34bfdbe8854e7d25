// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/OutputLocation.h"

#include <QDir>

#include <cstdlib>
#include <string>
#include <vector>

namespace velquin::OutputLocation {
namespace {

// Resolves symbolic links in the leading part of the path that exists and normalises the rest;
// when that fails, only the lexical normal form is used. The trailing "/" makes the prefix test
// match whole components: "/tmp" becomes "/tmp/" and matches "/tmp/", while "/tmpdata" becomes
// "/tmpdata/" and does not.
std::string resolvedWithSlash(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) {
    resolved = path.lexically_normal();
  }
  std::string text = resolved.string();
  // A root "/" already ends in a slash, so it is not doubled.
  if (text.empty() || text.back() != '/') {
    text += '/';
  }
  return text;
}

// An environment variable holding an absolute path; nothing otherwise.
std::optional<std::filesystem::path> absoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // Unset, empty or relative values are ignored, so a relative variable never adds a prefix.
  if (value == nullptr || value[0] != '/') {
    return std::nullopt;
  }
  return std::filesystem::path(value);
}

// Every prefix ends in "/", either written so or given one by resolvedWithSlash, so it can only
// match a whole folder.
std::vector<std::string> transientPrefixes(const std::filesystem::path& home) {
  std::vector<std::string> prefixes{"/tmp/", "/var/tmp/", "/dev/shm/"};
  prefixes.push_back(resolvedWithSlash(QDir::tempPath().toStdString()));
  if (const auto runtime = absoluteFromEnvironment("XDG_RUNTIME_DIR")) {
    prefixes.push_back(resolvedWithSlash(*runtime));
  }
  const auto cache = absoluteFromEnvironment("XDG_CACHE_HOME");
  prefixes.push_back(resolvedWithSlash(cache ? *cache : home / ".cache"));
  const std::string resolvedHome = resolvedWithSlash(home);
  prefixes.push_back(resolvedHome + ".var/app/");
  prefixes.push_back(resolvedHome + "snap/");
  return prefixes;
}

}  // namespace

bool isTransientFolder(const std::filesystem::path& folder, const std::filesystem::path& home) {
  const std::string resolved = resolvedWithSlash(folder);
  for (const std::string& prefix : transientPrefixes(home)) {
    if (resolved.starts_with(prefix)) {
      return true;
    }
  }
  return false;
}

std::optional<std::filesystem::path> folderNextToOriginal(const std::filesystem::path& original) {
  std::filesystem::path parent = original.parent_path();
  if (parent.empty()) {
    // A bare file name such as "a.pdf" has no parent; "." stands for the current folder, which
    // resolvedWithSlash then makes absolute before the test.
    parent = ".";
  }
  if (isTransientFolder(parent, QDir::homePath().toStdString())) {
    return std::nullopt;
  }
  return parent;
}

std::optional<std::filesystem::path> directory(const OutputDestination& destination,
                                               const std::filesystem::path& original) {
  // A chosen folder is returned as it is, without the transient test.
  if (destination.chosenFolder()) {
    return destination.chosenFolder();
  }
  return folderNextToOriginal(original);
}

}  // namespace velquin::OutputLocation

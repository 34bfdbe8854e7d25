// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the output tests: private folders, whole-file I/O, scoped environment
// variables and the device test for cross-file-system moves.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include "tests/redaction/ScratchBase.h"

namespace velquin::outputtest {

namespace fs = std::filesystem;

// A fresh folder below `parent`, removed with everything in it.
class Folder {
 public:
  explicit Folder(const fs::path& parent, const std::string& prefix = "output-test-") {
    fs::create_directories(parent);
    std::string pattern = (parent / (prefix + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed below " + parent.string());
    }
    path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// A private folder outside every transient folder.
inline Folder ordinaryFolder() { return Folder(velquin::testing::nonTransientScratchBase("output-tests")); }

inline void writeText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline dev_t deviceOf(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_dev : 0;
}

// A writable folder on another file system than `other` (/dev/shm or $TMPDIR);
// nothing when there is none.
inline std::optional<fs::path> otherFileSystem(const fs::path& other) {
  for (const char* candidate : {static_cast<const char*>(std::getenv("TMPDIR")), "/dev/shm"}) {
    if (candidate != nullptr && ::access(candidate, W_OK) == 0 &&
        deviceOf(candidate) != deviceOf(other)) {
      return fs::path(candidate);
    }
  }
  return std::nullopt;
}

// Sets (or with nothing, unsets) an environment variable for the scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    set(value);
  }
  ~ScopedEnvironment() { set(old_); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  void set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_, value->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace velquin::outputtest

// SPDX-License-Identifier: GPL-3.0-or-later
// The page-render children (velquin-render) of this process, and its own memory,
// as the system shows them in /proc.
//
// renderChildren() lists the process ids of this process's children whose
// program is velquin-render. ownPeakResidentBytes() is this process's peak
// resident set (VmHWM).
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace velquin::testing {

inline std::vector<pid_t> renderChildren() {
  std::vector<pid_t> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    const std::string command = line.substr(open + 1, close - open - 1);
    char state = 0;
    pid_t parent = 0;
    std::istringstream rest(line.substr(close + 2));
    rest >> state >> parent;
    if (parent == getpid() && command == "velquin-render") children.push_back(std::stoi(name));
  }
  return children;
}

inline std::int64_t ownPeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      std::int64_t kilobytes = 0;
      status >> kilobytes;
      return kilobytes * 1024;
    }
    status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return -1;
}

}  // namespace velquin::testing

// SPDX-License-Identifier: GPL-3.0-or-later
// The process's memory as benchmarks report it, read from /proc/self/status.
// `peakMemoryMegabytes` is the kernel's high-water mark (VmHWM), which
// `resetPeakMemory` sets back to the current size so that one case's peak is not
// another's.
#pragma once

#include <fstream>
#include <string>

namespace velquin::bench {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it is missing.
inline long statusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

inline void resetPeakMemory() {
  std::ofstream clearRefs("/proc/self/clear_refs");
  clearRefs << "5";
}

inline double peakMemoryMegabytes() { return static_cast<double>(statusKilobytes("VmHWM")) / 1024.0; }

}  // namespace velquin::bench

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/RenderLimits.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace velquin::RenderLimits {

namespace {

// MemAvailable of /proc/meminfo in bytes; nothing when it cannot be read.
std::int64_t systemAvailableBytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::int64_t kibibytes = 0;
  std::string unit;
  while (meminfo >> key >> kibibytes >> unit) {
    if (key == "MemAvailable:") return kibibytes * 1024;
  }
  return kMaxRenderBytes;
}

// The room left under RLIMIT_AS: the limit less the address space in use.
std::int64_t addressSpaceRoom() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMaxRenderBytes;
  std::ifstream statm("/proc/self/statm");
  std::int64_t pages = 0;
  if (!(statm >> pages)) return kMaxRenderBytes;
  const std::int64_t used = pages * static_cast<std::int64_t>(sysconf(_SC_PAGESIZE));
  return std::max<std::int64_t>(0, static_cast<std::int64_t>(limit.rlim_cur) - used);
}

}  // namespace

std::int64_t renderBytes(QSize pixels) {
  if (pixels.isEmpty()) return 0;
  return static_cast<std::int64_t>(pixels.width()) * pixels.height() * kBytesPerPixel * kCopiesAtPeak;
}

std::int64_t availableBytes() {
  return std::min({kMaxRenderBytes, systemAvailableBytes(), addressSpaceRoom()});
}

bool fits(QSize pixels) { return renderBytes(pixels) <= availableBytes(); }

}  // namespace velquin::RenderLimits

// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes the process's allocator holds for live allocations right now, for
// leak checks over repeated use: glibc's mallinfo2 (chunks in the arenas and
// chunks mapped on their own), or, in sanitizer builds, whose allocator glibc's
// statistics never see, the sanitizer allocator's own count. Neither depends on
// how much freed memory the allocator keeps cached, nor on timing.
#pragma once

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count (sanitizer/allocator_interface.h, which not every
// compiler installs).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace velquin::test {

inline std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

}  // namespace velquin::test

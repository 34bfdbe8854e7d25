// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/support/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

namespace velquin::fuzz {

// The message is printed with %.*s and an explicit size, because a string_view need not end in a
// null character.
void contractBroken(const char* condition, std::string_view what, const char* file, int line) {
  std::fprintf(stderr, "contract broken at %s:%d: %s (%.*s)\n", file, line, condition,
               static_cast<int>(what.size()), what.data());
  // Flushed first because abort() ends the process without flushing stdio buffers.
  std::fflush(stderr);
  std::abort();
}

}  // namespace velquin::fuzz

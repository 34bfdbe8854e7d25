// SPDX-License-Identifier: GPL-3.0-or-later
// The contract checks of the fuzz targets.
//
// VELQUIN_FUZZ_CHECK(condition, what) aborts the process with the failed condition,
// its place and `what` on standard error when `condition` is false, so libFuzzer
// records the input as a crash. Checks stay active in every build type.
#pragma once

#include <string_view>

namespace velquin::fuzz {

[[noreturn]] void contractBroken(const char* condition, std::string_view what, const char* file, int line);

}  // namespace velquin::fuzz

#define VELQUIN_FUZZ_CHECK(condition, what) \
  do {                                      \
    if (!(condition)) ::velquin::fuzz::contractBroken(#condition, (what), __FILE__, __LINE__); \
  } while (false)

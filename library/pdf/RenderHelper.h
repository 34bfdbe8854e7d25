// SPDX-License-Identifier: GPL-3.0-or-later
// Where the page-render child's program, velquin-render, lies.
//
// path() looks, in this order, beside the running program, in the installed
// layout relative to it (bin/velquin → libexec/velquin/velquin-render), and, for
// a program that lies inside the build tree it was built in (the tests and
// benchmarks), at the build tree's helper. It gives the first that is a regular,
// executable file, or nothing when there is none; the answer is found once per
// process.
#pragma once

#include <optional>
#include <string>

namespace velquin::RenderHelper {

inline constexpr const char* kProgramName = "velquin-render";

const std::optional<std::string>& path();

}  // namespace velquin::RenderHelper

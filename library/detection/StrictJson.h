// SPDX-License-Identifier: GPL-3.0-or-later
// A strict reader of the top-level keys of a JSON object (RFC 8259).
//
// objectKeys() reads the whole input as one JSON value, optionally surrounded by
// white space: strings must be valid UTF-8 with their escapes decoded (an unpaired
// surrogate escape fails), numbers and literals as the grammar writes them, at
// most 64 objects and arrays open at once, nothing after the value. It gives the
// keys of the top level when that value is an object, decoded to UTF-8; nothing
// otherwise.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velquin {

std::optional<std::vector<std::string>> objectKeys(std::string_view json);

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// A strict decoder of standard base64 (RFC 4648, alphabet "A-Za-z0-9+/").
//
// The input must be a whole number of four-character blocks; "=" may only pad the
// end of the last block (one or two of them). Any other character, a stray "=",
// or a length that is not a multiple of four gives nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velquin {

std::optional<std::string> decodeBase64(std::u16string_view encoded);

}  // namespace velquin

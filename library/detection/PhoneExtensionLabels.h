// SPDX-License-Identifier: GPL-3.0-or-later
// Where libphonenumber's matcher may read an extension label ("x", "#", "~",
// "int", "ext", "extn", "extension" and its accented forms, "anexo", "доб", the
// fullwidth forms, and ";ext="), which lets it join digits across tabs, commas
// and dates. The phone detector's pre-screen asks these before it gives a window
// of text to the matcher alone.
//
// `mayPrecedeExtension`: an extension (a label after tabs, spaces, commas or
// dashes, "#" after digits, or ";ext=") may follow a window ending at `end`.
// `mayFollowExtensionLabel`: an extension label of an earlier number (after a
// digit or a closing bracket) may end right before `start`, with an optional
// ":" or "." and separators between.
// `isExtensionLabelEnd`: `unit` may be the last unit of an extension label.
#pragma once

#include <cstdint>
#include <string_view>

namespace velquin {

bool mayPrecedeExtension(std::u16string_view text, std::int64_t end);
bool mayFollowExtensionLabel(std::u16string_view text, std::int64_t start);
bool isExtensionLabelEnd(char16_t unit);

}  // namespace velquin

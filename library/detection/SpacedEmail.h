// SPDX-License-Identifier: GPL-3.0-or-later
// E-mail addresses that text recognition split after the dot before their
// top-level label, as it does where a font sets the dot wide: "mario@posta. it".
//
// joinedAddresses() looks, in a normalised recognised text, for a run of
// local-part characters, "@", one domain label with no dot, ". " (the dot and one
// space) and two to six small letters that end the word. Such a reading is no
// address as it stands; it is reported when EmailDetector accepts the text with
// that space taken out. Each detection (category `email`) spans the characters
// read, space included, so its boxes cover the whole reading. A domain that holds
// a dot before the space is an address already, and the word after it stays
// apart; a capital or a second space after the dot never joins.
#pragma once

#include <string_view>
#include <vector>

#include "library/detection/Detection.h"

namespace velquin::SpacedEmail {

std::vector<Detection> joinedAddresses(std::u16string_view text);

}  // namespace velquin::SpacedEmail

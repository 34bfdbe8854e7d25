// SPDX-License-Identifier: GPL-3.0-or-later
// Chosen values in the targets of a package's links, in every spelling a link
// carries them.
//
// A link holds a value the review chose elsewhere in other spellings than the text
// that shows it: "DE89 3704 0044 0532 0130 00" as "?iban=DE89370400440532013000",
// "anna.berg@example.com" as "mailto:anna.berg%40example.com". replaceInLinkTargets()
// replaces each chosen value found in an external target of a relationships part, in
// any of those spellings (ValueSpellings.h), by its placeholder, percent-encoded. Only
// the "Target" attribute changes, so every link stays in place and the package stays
// consistent. Relationships parts that are not well-formed are left as they are.
#pragma once

#include <vector>

#include "library/documents/Finding.h"
#include "library/office/OfficePackage.h"

namespace velquin {

void replaceInLinkTargets(OfficePackage& package, const std::vector<Finding>& chosen);

}  // namespace velquin

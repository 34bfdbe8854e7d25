// SPDX-License-Identifier: GPL-3.0-or-later
// Whether this build runs under AddressSanitizer or ThreadSanitizer, which reserve
// terabytes of address space at start: an address-space limit cannot apply there.
#pragma once

namespace velquin {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizerBuild = true;
#else
inline constexpr bool kSanitizerBuild = false;
#endif

}  // namespace velquin

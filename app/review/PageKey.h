// SPDX-License-Identifier: GPL-3.0-or-later
// One page of one document of a review: document index, then page index.
#pragma once

#include <compare>

namespace velquin {

struct PageKey {
  int file = 0;
  int page = 0;

  friend auto operator<=>(const PageKey&, const PageKey&) = default;
};

}  // namespace velquin

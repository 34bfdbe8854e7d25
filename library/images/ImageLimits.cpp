// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/images/ImageLimits.h"

#include <QImageReader>

namespace velquin {

void ensureDecoderLimits() {
  // A function-local static is initialised once, even under concurrent first calls, so the limit
  // is set a single time.
  static const bool applied = [] {
    QImageReader::setAllocationLimit(kDecoderAllocationLimitMB);
    return true;
  }();
  (void)applied;
}

}  // namespace velquin

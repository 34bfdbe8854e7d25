// SPDX-License-Identifier: GPL-3.0-or-later
// assignIfChanged(field, value, changed) stores `value` in `field` and runs
// `changed` (an observable model's change signal) only when the two differed, so a
// model publishes a write only when its value really changes.
#pragma once

namespace velquin {

template <typename T, typename Emit>
void assignIfChanged(T& field, const T& value, Emit changed) {
  if (field == value) return;
  field = value;
  changed();
}

}  // namespace velquin

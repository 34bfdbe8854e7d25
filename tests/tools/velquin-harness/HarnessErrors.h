// SPDX-License-Identifier: GPL-3.0-or-later
// Names the exception being handled for the harness's error JSON: the typed
// errors of the engine give their case and message; anything else gives an empty
// case and its what() text.
#pragma once

#include <QString>

#include <utility>

namespace velquin::harness {

// Call only inside a catch block.
std::pair<QString, QString> describeCurrentException();

}  // namespace velquin::harness

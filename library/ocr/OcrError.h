// SPDX-License-Identifier: GPL-3.0-or-later
// Failure of the text-recognition engine: it cannot start (no usable language
// data) or a recognition run fails. what() is a readable message for people.
#pragma once

#include <stdexcept>

namespace velquin {

class OcrError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace velquin

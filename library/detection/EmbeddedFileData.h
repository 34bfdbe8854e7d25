// SPDX-License-Identifier: GPL-3.0-or-later
// Files embedded in a text as a data link ("data:image/png;base64,iVBORw0..."):
// their payload is a file's bytes written in base64, never a credential, however
// random its runs look.
//
// EmbeddedFileData answers, for positions asked in increasing order, whether a
// position lies in such a payload: the run of base64 units (letters, digits,
// "+", "/", "=", and those three percent-encoded as a link spells them) around
// it is preceded by ";base64,", also with ";" or "," percent-encoded, case-blind. Each unit of the
// text is read at most once over all the questions of one object, so a payload
// of megabytes with thousands of runs costs linear time.
#pragma once

#include <cstdint>
#include <string_view>

namespace velquin {

class EmbeddedFileData {
 public:
  explicit EmbeddedFileData(std::u16string_view text) : text_(text) {}

  // Whether `position` lies in a payload; positions must not decrease between calls.
  bool holds(std::int64_t position);

 private:
  std::u16string_view text_;
  // The last position asked and the start of its run of base64 units.
  std::int64_t lastPosition_ = -1;
  std::int64_t lastRunStart_ = -1;
};

}  // namespace velquin

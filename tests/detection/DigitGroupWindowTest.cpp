// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "library/detection/DigitGroupWindow.h"
#include "library/detection/PhoneNumberValidity.h"
#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::utf16;

// Each row is a line with its window between "[" and "]"; the brackets are
// taken out before the decision.
struct Row {
  const char* line;
  DigitGroupDecision::Kind kind;
  const char* candidate;  // for `whole`
};

TEST(DigitGroupWindow, Decisions) {
  // A whole decision gives the candidate span without the leading space or dot and without a
  // trailing dot, as in "02.1234.5678"; IMEI-like groups, a bracket or comma in the number, and a
  // 15-digit run give nothing.
  const Row rows[] = {
      {"[333 1234567]", DigitGroupDecision::whole, "333 1234567"},
      {"Tel:[ 02 1234 5678]", DigitGroupDecision::whole, "02 1234 5678"},
      {"cell[. 333 1234567]", DigitGroupDecision::whole, "333 1234567"},
      {"Roma[ (06) 1234 5678], fax", DigitGroupDecision::whole, "(06) 1234 5678"},
      {"tel[ +39 02 1234 5678]", DigitGroupDecision::whole, "+39 02 1234 5678"},
      {"[02.1234.5678.]", DigitGroupDecision::whole, "02.1234.5678"},
      {"IMEI:[ 35 209900 176148 1]", DigitGroupDecision::nothing, ""},
      {"budget[ (812.345],67", DigitGroupDecision::nothing, ""},
      {"Carta[ 378282246310005 ]scad", DigitGroupDecision::nothing, ""},
      // Beside a letter, "%", "$" or before ":" the matcher's own checks decide.
      {"a[333 1234567]", DigitGroupDecision::undecided, ""},
      {"[333 1234567]b", DigitGroupDecision::undecided, ""},
      {"%[333 1234567]", DigitGroupDecision::undecided, ""},
      {"[333 1234567]:30", DigitGroupDecision::undecided, ""},
      // Parses this shape does not state exactly.
      {"[39 333 1234567]", DigitGroupDecision::undecided, ""},
      {"[0039 333 1234567]", DigitGroupDecision::undecided, ""},
      {"[+1 650 253 0000]", DigitGroupDecision::undecided, ""},
      // Other shapes: a dash, a double space, two numbers, too many digits.
      {"[02-1234 5678]", DigitGroupDecision::undecided, ""},
      {"[02  1234 5678]", DigitGroupDecision::undecided, ""},
      {"[333 1234567. 06 1234]", DigitGroupDecision::undecided, ""},
      {"[333 1234567 0612345678]", DigitGroupDecision::undecided, ""},
      // The whole is invalid but a group is valid: the matcher reports the group.
      {"[1 0612345678]", DigitGroupDecision::undecided, ""},
  };
  // The index of '[' becomes the window start once it is erased; ']' is searched after that erase,
  // so its index is the end in the cleaned line: "Tel:[ 02 1234 5678]" gives 4..17.
  for (const Row& row : rows) {
    std::string line = row.line;
    const std::size_t open = line.find('[');
    line.erase(open, 1);
    const std::size_t close = line.find(']');
    line.erase(close, 1);
    const std::u16string text = utf16(line);
    const DigitGroupDecision decision =
        decideDigitGroupWindow(text, static_cast<std::int64_t>(open), static_cast<std::int64_t>(close));
    EXPECT_EQ(decision.kind, row.kind) << row.line;
    if (decision.kind == DigitGroupDecision::whole) {
      // start and end are half-open, so the length of the candidate is end minus start.
      EXPECT_EQ(testing::utf8(text.substr(static_cast<std::size_t>(decision.start),
                                          static_cast<std::size_t>(decision.end - decision.start))),
                row.candidate)
          << row.line;
    }
  }
}

TEST(DigitGroupWindow, ValidityOfDigits) {
  struct Digits {
    const char* digits;
    bool afterPlus;
    DigitValidity validity;
  };
  // The same digits can change verdict with the plus: "390212345678" after a plus is valid,
  // "393331234567" without one is unknown, "39" after a plus is invalid, and 18 digits are
  // invalid.
  const Digits rows[] = {
      {"3331234567", false, DigitValidity::valid},   {"0212345678", false, DigitValidity::valid},
      {"390212345678", true, DigitValidity::valid},  {"0612345678", false, DigitValidity::valid},
      {"812345", false, DigitValidity::invalid},     {"35", false, DigitValidity::invalid},
      {"1", false, DigitValidity::invalid},          {"39", true, DigitValidity::invalid},
      {"393331234567", false, DigitValidity::unknown}, {"00390212345678", false, DigitValidity::unknown},
      {"16502530000", true, DigitValidity::unknown}, {"123456789012345678", false, DigitValidity::invalid},
  };
  for (const Digits& row : rows) EXPECT_EQ(validityOfDigits(row.digits, row.afterPlus), row.validity) << row.digits;
}

}  // namespace
}  // namespace velquin

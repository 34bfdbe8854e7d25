// SPDX-License-Identifier: GPL-3.0-or-later
// Recognised addresses split after the dot before their top-level label are
// found whole; readings that are addresses already, or words after a sentence,
// are not joined, and typed text never is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/detection/DetectionEngine.h"
#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::describe;
using testing::utf16;

TEST(SpacedEmail, RecognisedAddressesSplitAfterTheirLastDotAreFoundWhole) {
  struct Case {
    const char* name;
    const char* reading;
    std::vector<std::string> recognised;
    std::vector<std::string> typed;
  };
  const Case cases[] = {
      {"a space after the dot", "Email: mario.rossi@posta. it", {"email 7 28 mario.rossi@posta. it"}, {}},
      {"a longer top-level label, then a full stop", "Scrivere a info@azienda. com.",
       {"email 11 28 info@azienda. com"}, {}},
      {"an address already whole stays apart from the next word", "Write to info@acme.com. it works",
       {"email 9 22 info@acme.com"}, {"email 9 22 info@acme.com"}},
      {"a capital after the dot starts a sentence", "Write to info@acme. It works", {}, {}},
      {"two spaces after the dot", "info@acme.  it", {}, {}},
      {"a top-level label that runs into digits", "info@acme. it2", {}, {}},
      {"a top-level label longer than six letters", "info@acme. example", {}, {}},
      {"no local part", "@acme. it", {}, {}},
      {"a file name in the shape of an address", "sr@Latn. po", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe(DetectionEngine().detect(utf16(c.reading), TextOrigin::recognized)), c.recognised);
    EXPECT_EQ(describe(DetectionEngine().detect(utf16(c.reading))), c.typed);
  }
}

}  // namespace
}  // namespace velquin

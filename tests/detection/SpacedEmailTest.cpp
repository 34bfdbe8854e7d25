// SPDX-License-Identifier: GPL-3.0-or-later
// Recognised addresses split after the dot before their top-level label are
// found whole; readings that are addresses already, or words after a sentence,
// are not joined, and typed text never is.
#include <gtest/gtest.h>

#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::expectReadingCases;
using testing::ReadingCase;

TEST(SpacedEmail, RecognisedAddressesSplitAfterTheirLastDotAreFoundWhole) {
  const ReadingCase cases[] = {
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
  expectReadingCases(cases);
}

}  // namespace
}  // namespace velquin

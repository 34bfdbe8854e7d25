// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/detection/EmailDetector.h"
#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::describe;
using testing::utf16;

using Case = testing::DetectorCase;

// Each expected string gives the category, the start and end offsets in UTF-16 units, and the
// value. In "plain", "Scrivi a " is 9 units, so the 22-unit address runs from 9 to 31. Empty
// braces mean nothing may be reported.
TEST(EmailDetector, Cases) {
  // A flawed address is dropped whole rather than trimmed: a leading, trailing or doubled dot, a
  // one-letter top-level label, one with a digit, or a hyphen at a label's end gives nothing,
  // while a trailing dot only ends the address. The accented letter is one UTF-16 unit, so its
  // address starts at 1. With two at signs, only the part after the second one is reported.
  const Case cases[] = {
      {"plain", "Scrivi a mario.rossi@example.it.", {"email 9 31 mario.rossi@example.it"}},
      {"subdomains and hyphens", "a_b%c+d-e@mail-01.sub.example.co.uk",
       {"email 0 35 a_b%c+d-e@mail-01.sub.example.co.uk"}},
      {"local part begins with a dot", ".mario@example.it", {}},
      {"local part ends with a dot", "mario.@example.it", {}},
      {"two dots in a row", "mario..rossi@example.it", {}},
      {"one-letter top-level label", "mario@example.i", {}},
      {"top-level label with a digit", "mario@example.i1", {}},
      {"label with a trailing hyphen", "mario@example-.it", {}},
      {"followed by a hyphen", "mario@example.it-x", {}},
      {"followed by a dot and text", "mario@example.it.", {"email 0 16 mario@example.it"}},
      {"two addresses", "a@b.it,c@d.com", {"email 0 6 a@b.it", "email 7 14 c@d.com"}},
      {"two at signs", "a@b@c.com", {"email 2 9 b@c.com"}},
      {"accented letter before", "\xC3\xA8mario@example.it", {"email 1 17 mario@example.it"}},
      {"no local part", "@example.it", {}},
      {"address glued after another", "a@b.com.x@y.com", {"email 0 7 a@b.com"}},
  };
  // Every case must hold in both modes the support helper runs, so a result that changes with the
  // scanning mode fails here.
  testing::expectCasesInBothModes<EmailDetector>(cases);
}

TEST(EmailDetector, LocaleAndFileNamesAreNotAddresses) {
  const Case cases[] = {
      {"gettext catalogue, script code", "po/sr@Latn.po", {}},
      {"gettext catalogue, script name", "msgfmt be@latin.po sr@latin.po", {}},
      {"variant", "ca@valencia.po", {}},
      {"quotes header", "en@quot.header en@boldquot.header", {}},
      {"compiled catalogue", "share/locale/sr@latin.mo", {}},
      {"locale with a region", "uz_UZ@cyrillic.gmo", {}},
      {"address followed by a file ending", "csmall@debian.org.html", {"email 0 17 csmall@debian.org"}},
      {"page named after an address in a web path", "full/csmall@debian.org.html",
       {"email 5 22 csmall@debian.org"}},
      {"file ending after a label that is no top-level domain", "mario@localhost.pdf", {}},
      {"real address at a modifier-like domain", "rydberg@euromail.se", {"email 0 19 rydberg@euromail.se"}},
      {"short local part at a real domain", "wk@gnupg.org", {"email 0 12 wk@gnupg.org"}},
      {"country domain of a file-like name", "mario@rossi.pl", {"email 0 14 mario@rossi.pl"}},
      {"long local part at a modifier word", "mario.rossi@latin.it", {"email 0 20 mario.rossi@latin.it"}},
  };
  testing::expectCasesInBothModes<EmailDetector>(cases);
}

// An address right after a message-id parameter inside a link is dropped, whatever the parameter's
// case. The controls show that this hangs on the parameter name and on the link around it, not on
// the address: the same "selm=" in running text still gives an address.
TEST(EmailDetector, MessageIdsSelectedInLinksAreNotAddresses) {
  const Case cases[] = {
      {"news reader selection", "http://groups.google.com/groups?selm=df893da6.0207110613.75b2fe90@posting.google.com",
       {}},
      {"mail archive thread, among other parameters",
       "forum.php?thread_name=20120518071314.GA28061@perso.beuc.net&forum_name=dev", {}},
      {"Message-ID parameter in capitals", "view?list=dev&Message-ID=CAB1x2y3@mail.gmail.com", {}},
      // Controls: other parameters and paths hold addresses.
      {"address as another parameter", "subscribe?email=anna.berg@example.com",
       {"email 16 37 anna.berg@example.com"}},
      {"parameter name ending in a message name", "?ownermid=anna@example.com", {"email 10 26 anna@example.com"}},
      {"list address in an archive path", "https://www.mail-archive.com/wget@sunsite.dk/",
       {"email 29 44 wget@sunsite.dk"}},
      {"selm as running text", "selm=anna@example.com", {"email 5 21 anna@example.com"}},
  };
  testing::expectCasesInBothModes<EmailDetector>(cases);
}

TEST(EmailDetector, NotMatchedRightAfterALocalPartCharacter) {
  // Preceded by one of these, the run simply starts earlier: the reported
  // address then includes that character, or nothing is reported.
  for (const char* before : {"x", "7", "_", "%", "+", "-"}) {
    // The prefix is glued straight to the address, with no separator between them.
    const std::string text = std::string(before) + "mario@example.it";
    const auto found = EmailDetector().detect(utf16(text));
    ASSERT_EQ(found.size(), 1u) << text;
    // A start at 0 shows that the prefix character is part of the single reported run, not a
    // boundary that the address was cut after.
    EXPECT_EQ(found[0].utf16Range.lowerBound, 0) << text;
  }
  // A dot cannot begin the local part, so this prefix gives nothing at all instead of an address
  // starting at 1, matching the "local part begins with a dot" case.
  EXPECT_TRUE(EmailDetector().detect(u".mario@example.it").empty());
}

}  // namespace
}  // namespace velquin

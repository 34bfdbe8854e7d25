// SPDX-License-Identifier: GPL-3.0-or-later
// Every pattern compiles and reads exactly as written down for its detector.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/detection/DeviceIdentifierDetector.h"
#include "library/detection/EmailDetector.h"
#include "library/detection/IBANDetector.h"
#include "library/detection/IcuRegex.h"
#include "library/detection/PaymentCardDetector.h"
#include "library/detection/SecretDetector.h"
#include "library/detection/TaxCodeDetector.h"
#include "library/detection/VATNumberDetector.h"
#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::utf8;

// The pattern's source text is read back from the compiled pattern as UTF-8 for comparison with
// the literals.
std::string text(const icu::RegexPattern& pattern) { return utf8(patternText(pattern)); }

// Pins each fixed detector's pattern text and flags. The lookarounds on ASCII letters and digits
// give word edges. The tax code, VAT number and device keyword patterns compile
// case-insensitively, the others with no flags.
TEST(DetectionPatternText, FixedDetectors) {
  EXPECT_EQ(text(IBANDetector::pattern()), R"((?<![A-Za-z0-9])([A-Za-z]{2})\d{2}(?: ?[A-Za-z0-9]){10,32})");
  EXPECT_EQ(text(TaxCodeDetector::pattern()),
            std::string(R"((?<![A-Za-z0-9])[A-Z]{6})") + R"([0-9LMNPQRSTUV])" + R"({2}[ABCDEHLMPRST])" +
                R"([0-9LMNPQRSTUV])" + R"({2}[A-Z])" + R"([0-9LMNPQRSTUV])" + R"({3}[A-Z](?![A-Za-z0-9]))");
  EXPECT_EQ(text(VATNumberDetector::pattern()), R"((?<![A-Za-z0-9])(?:IT ?)?(\d{11})(?![0-9]))");
  EXPECT_EQ(text(PaymentCardDetector::pattern()), R"((?<![0-9])(?:\d[ -]?){12,18}\d(?![0-9]))");
  // A domain label starts and ends with a letter or digit and may hold hyphens inside. The address
  // needs one label, optional dotted labels, and a final alphabetic label of two or more.
  const std::string label = R"([A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)";
  EXPECT_EQ(text(EmailDetector::pattern()), std::string(R"((?<![A-Za-z0-9._%+-])[A-Za-z0-9._%+-]+@)") + label +
                                                R"((?:\.)" + label + R"()*\.[A-Za-z]{2,}(?![A-Za-z0-9-]))");
  EXPECT_EQ(text(DeviceIdentifierDetector::macPattern()),
            R"((?<![0-9A-Fa-f:-])[0-9A-Fa-f]{2}([:-])(?:[0-9A-Fa-f]{2}\1){4}[0-9A-Fa-f]{2}(?![0-9A-Fa-f:-]))");
  EXPECT_EQ(IBANDetector::pattern().flags(), 0u);
  EXPECT_EQ(PaymentCardDetector::pattern().flags(), 0u);
  EXPECT_EQ(EmailDetector::pattern().flags(), 0u);
  EXPECT_EQ(DeviceIdentifierDetector::macPattern().flags(), 0u);
  EXPECT_EQ(TaxCodeDetector::pattern().flags(), static_cast<uint32_t>(UREGEX_CASE_INSENSITIVE));
  EXPECT_EQ(VATNumberDetector::pattern().flags(), static_cast<uint32_t>(UREGEX_CASE_INSENSITIVE));
  EXPECT_EQ(DeviceIdentifierDetector::keywordPattern().flags(), static_cast<uint32_t>(UREGEX_CASE_INSENSITIVE));
}

// keywords() must list the fragments in this order. keywordPattern joins them after an ASCII word
// edge and then allows an optional parenthesised qualifier, a separator, one line break, and the
// captured identifier. The identifier is either digits with spaces, 14 to 40 characters, or an
// alphanumeric run of 5 to 48.
TEST(DetectionPatternText, DeviceKeywords) {
  // Matches a SIM or slot word with a digit 1 to 9 before or after it, such as "sim 2" or "2
  // slot".
  const std::string slot = R"((?:(?:sim|slot)[ \t]*){1,2}[1-9]|[1-9][ \t]*(?:sim|slot)(?:[ \t]*(?:sim|slot))?)";
  // Non-ASCII characters are written as UTF-8 byte escapes. Alternation tries fragments from left
  // to right, and the longer imei forms come before bare imei.
  const std::vector<std::string> fragments{
      R"(seriale(?![A-Za-z0-9]))",
      R"(serial\s*(?:number|no\.?|#)?)",
      R"(s\s*/\s*n)",
      R"(s\.\s*n\.?\s*:)",
      R"(sn\s*:)",
      R"(n\s*/\s*s\s*:)",
      R"(numero\s+di\s+serie)",
      "n(?:\xC2\xB0|\xC2\xBA|\\.|r\\.?)?\\s*(?:di\\s+)?serie",
      "matricola",
      "seriennummer",
      R"(serien-?nr\.?)",
      "num[\xC3\xA9" "e]ro\\s+de\\s+s[\xC3\xA9" "e]rie",
      "n[\xC2\xB0\xC2\xBA]\\s*de\\s+s[\xC3\xA9" "e]rie",
      "n[\xC3\xBAu]mero\\s+de\\s+s[\xC3\xA9" "e]rie",
      "n[\xC2\xBAo\xC2\xB0]\\s*de\\s+serie",
      R"((?:sim|slot)[ \t]*[1-9][ \t]*-?[ \t]*imei)",
      R"(imei\s?[1-9](?=[ \t]*[:#=\t\n]))",
      R"(imei(?:\s*/\s*meid)?(?:[ \t]*[1-9])?[ \t]*\([ \t]*(?:)" + slot +
          R"(|[1-9]|(?:sim|slot)(?:[ \t]*(?:sim|slot))?)[ \t]*\))",
      R"(imei(?:\s*/\s*meid)?[ \t]*(?:)" + slot + ")",
      R"(imei(?:\s*/\s*meid)?)",
      R"(meid(?:\s*/\s*imei)?)",
      "iccid",
      "eid",
      R"((?:provisioning\s+)?udid)",
      R"(hardware\s+uuid)",
      "uuid\\s+(?:dell['\xE2\x80\x99]\\s*)?hardware",
  };
  std::vector<std::string> actual;
  for (const std::u16string& fragment : DeviceIdentifierDetector::keywords()) actual.push_back(utf8(fragment));
  EXPECT_EQ(actual, fragments);
  std::string joined;
  // Joins the fragments with "|", without a leading bar.
  for (const std::string& fragment : fragments) joined += (joined.empty() ? "" : "|") + fragment;
  EXPECT_EQ(text(DeviceIdentifierDetector::keywordPattern()),
            R"((?<![A-Za-z0-9])(?:)" + joined + R"()(?:[ \t]*\([A-Za-z]{1,12}(?:(?:\s*[/.]\s*|[ \t]+)[A-Za-z]{1,12})?\.?\))?)" +
                R"([ \t]*[:#=]?[ \t]*(?:\n[ \t]*)?)" +
                R"((\d[\d ]{12,38}\d|[A-Za-z0-9][A-Za-z0-9./-]{3,46}[A-Za-z0-9])(?![A-Za-z0-9]))");
}

// Each prefix pattern carries its own lookbehind and no flags. The private key block spans lines
// lazily, ending at the first END line.
TEST(DetectionPatternText, Secrets) {
  const std::vector<std::string> prefixes{
      R"((?<![A-Za-z0-9_-])sk-[A-Za-z0-9_-]{20,})",
      R"((?<![A-Za-z0-9_])(?:sk|pk|rk)_(?:live|test)_[A-Za-z0-9]{16,})",
      R"((?<![A-Za-z0-9_])gh[pousr]_[A-Za-z0-9]{36,})",
      R"((?<![A-Za-z0-9_])github_pat_[A-Za-z0-9_]{22,})",
      R"((?<![A-Z0-9])(?:AKIA|ASIA)[A-Z0-9]{16}(?![A-Z0-9]))",
      R"((?<![A-Za-z0-9-])xox[abposr]-[A-Za-z0-9-]{10,})",
      R"((?<![A-Za-z0-9_-])AIza[0-9A-Za-z_-]{35})",
      R"(-----BEGIN [A-Z ]*PRIVATE KEY-----[\s\S]*?-----END [A-Z ]*PRIVATE KEY-----)",
  };
  std::vector<std::string> actual;
  for (const icu::RegexPattern* pattern : SecretDetector::prefixPatterns()) {
    actual.push_back(text(*pattern));
    EXPECT_EQ(pattern->flags(), 0u);
  }
  EXPECT_EQ(actual, prefixes);
  // A token is three dot-separated base64url parts; the first two must start with eyJ.
  EXPECT_EQ(text(SecretDetector::jwtPattern()),
            R"((?<![A-Za-z0-9_-])eyJ[A-Za-z0-9_-]{5,}\.eyJ[A-Za-z0-9_-]{5,}\.[A-Za-z0-9_-]{10,})");
  // Runs of 24 or more token characters, with up to two "=" of padding, bounded on both sides by
  // non-token characters.
  EXPECT_EQ(text(SecretDetector::longTokenPattern()),
            R"((?<![A-Za-z0-9_+-])[A-Za-z0-9_+-]{24,}={0,2}(?![A-Za-z0-9_+=-]))");
}

// compileRegex throws std::logic_error when ICU rejects a pattern, here an unclosed group.
TEST(DetectionPatternText, RefusedPatternIsAProgramDefect) {
  EXPECT_THROW(compileRegex(u"(unclosed"), std::logic_error);
}

}  // namespace
}  // namespace velquin

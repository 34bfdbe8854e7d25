// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/TextRedaction.h"

#include <gtest/gtest.h>

#include "library/documents/AnalysisError.h"

namespace velquin::Redactor {
namespace {

Finding finding(std::int64_t id, DetectionCategory category, std::int64_t lower,
                std::int64_t upper) {
  return Finding{id, 0, Detection{category, Utf16Range{lower, upper}, u"v"}, {}};
}

struct SpansCase {
  const char* name;
  std::vector<Finding> findings;
  std::vector<Span> spans;
};

TEST(RedactorSpans, SortsMergesAndKeepsTheEarlierPlaceholder) {
  using enum DetectionCategory;
  const SpansCase cases[] = {
      {"none", {}, {}},
      {"overlap merges into one span",
       {finding(0, iban, 0, 10), finding(1, email, 5, 12)},
       {{{0, 12}, "[IBAN]"}}},
      {"touching spans stay apart",
       {finding(0, phone, 0, 4), finding(1, email, 4, 8)},
       {{{0, 4}, "[PHONE]"}, {{4, 8}, "[EMAIL]"}}},
      {"same start: the finding passed first wins",
       {finding(0, customTerm, 3, 6), finding(1, secret, 3, 9)},
       {{{3, 9}, "[REDACTED]"}}},
      {"same start, other order",
       {finding(1, secret, 3, 9), finding(0, customTerm, 3, 6)},
       {{{3, 9}, "[API KEY]"}}},
      {"sorted by start",
       {finding(0, taxCode, 20, 25), finding(1, vatNumber, 2, 5)},
       {{{2, 5}, "[VAT NUMBER]"}, {{20, 25}, "[TAX CODE]"}}},
      {"contained span keeps the outer end",
       {finding(0, paymentCard, 0, 20), finding(1, personName, 5, 8), finding(2, deviceID, 19, 22)},
       {{{0, 22}, "[CARD]"}}},
  };
  for (const SpansCase& c : cases) {
    EXPECT_EQ(spans(c.findings), c.spans) << c.name;
  }
}

TEST(RedactorSpans, ApplyReplacesFromTheEndAndRefusesForeignRanges) {
  const QString text = QStringLiteral(u"IBAN IT60X0542811101000000123456 · mail a@b.it");
  const std::vector<Finding> findings{
      finding(0, DetectionCategory::iban, 5, 32),
      finding(1, DetectionCategory::email, 40, 46),
  };
  EXPECT_EQ(applySpans(text, spans(findings)), QStringLiteral(u"IBAN [IBAN] · mail [EMAIL]"));
  EXPECT_EQ(applySpans(text, {}), text);

  for (const Span& foreign : {Span{{40, 47}, "[EMAIL]"}, Span{{-1, 2}, "[EMAIL]"},
                              Span{{6, 5}, "[EMAIL]"}}) {
    try {
      applySpans(text, {foreign});
      ADD_FAILURE() << foreign.range.lowerBound << ".." << foreign.range.upperBound;
    } catch (const AnalysisError& error) {
      EXPECT_EQ(error.errorCase(), AnalysisError::Case::unreadable);
    }
  }
}

}  // namespace
}  // namespace velquin::Redactor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/TextRedaction.h"

#include <gtest/gtest.h>

#include "library/documents/AnalysisError.h"

#include <filesystem>

namespace velquin::Redactor {
namespace {

// The value u"v" and page 0 are fixed because the spans depend only on the range and the category.
Finding finding(std::int64_t id, DetectionCategory category, std::int64_t lower,
                std::int64_t upper) {
  return Finding{id, 0, Detection{category, Utf16Range{lower, upper}, u"v"}, {}};
}

struct SpansCase {
  const char* name;
  std::vector<Finding> findings;
  std::vector<Span> spans;
};

// Ranges exclude their upper end, so [0, 4) and [4, 8) stay apart. An overlap extends the earlier
// span to the farther end: [0, 20) with [5, 8) and [19, 22) gives [0, 22). The span keeps the
// placeholder of the finding that starts first, or of the one passed first when two start
// together.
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

// The text is 46 UTF-16 units long, with the IBAN at [5, 32) and the address at [40, 46).
TEST(RedactorSpans, ApplyReplacesFromTheEndAndRefusesForeignRanges) {
  const QString text = QStringLiteral(u"IBAN IT60X0542811101000000123456 · mail a@b.it");
  const std::vector<Finding> findings{
      finding(0, DetectionCategory::iban, 5, 32),
      finding(1, DetectionCategory::email, 40, 46),
  };
  EXPECT_EQ(applySpans(text, spans(findings)), QStringLiteral(u"IBAN [IBAN] · mail [EMAIL]"));
  // With no spans the text comes back unchanged.
  EXPECT_EQ(applySpans(text, {}), text);

  // Each of these is refused with the unreadable case: an end past the text (47 > 46), a negative
  // start, a reversed range, spans out of order, and spans that overlap ([5, 32) with [30, 34)).
  const std::vector<std::vector<Span>> foreignSpans{
      {{{40, 47}, "[EMAIL]"}},
      {{{-1, 2}, "[EMAIL]"}},
      {{{6, 5}, "[EMAIL]"}},
      {{{40, 46}, "[EMAIL]"}, {{5, 32}, "[IBAN]"}},
      {{{5, 32}, "[IBAN]"}, {{30, 34}, "[EMAIL]"}},
  };
  for (const std::vector<Span>& foreign : foreignSpans) {
    try {
      applySpans(text, foreign);
      ADD_FAILURE() << foreign.front().range.lowerBound << ".." << foreign.front().range.upperBound;
    } catch (const AnalysisError& error) {
      EXPECT_EQ(error.errorCase(), AnalysisError::Case::unreadable);
    }
  }
}

TEST(RedactorSpans, ApplyKeepsEverythingBetweenTheSpans) {
  // The clef is a surrogate pair filling [6, 8), so the second address sits at [11, 17) and the
  // text is 17 units long.
  const QString text = QStringLiteral(u"a@b.it𝄞 x c@d.it");
  const struct {
    const char* name;
    std::vector<Span> spans;
    QString redacted;
  } cases[] = {
      {"at the start", {{{0, 6}, "[EMAIL]"}}, QStringLiteral(u"[EMAIL]𝄞 x c@d.it")},
      {"at the end", {{{11, 17}, "[EMAIL]"}}, QStringLiteral(u"a@b.it𝄞 x [EMAIL]")},
      {"side by side", {{{0, 6}, "[EMAIL]"}, {{6, 8}, "[NAME]"}}, QStringLiteral(u"[EMAIL][NAME] x c@d.it")},
      {"the whole text", {{{0, 17}, "[REDACTED]"}}, QStringLiteral(u"[REDACTED]")},
      {"empty ranges", {{{0, 0}, "[NAME]"}, {{17, 17}, "[NAME]"}}, QStringLiteral(u"[NAME]a@b.it𝄞 x c@d.it[NAME]")},
  };
  for (const auto& c : cases) EXPECT_EQ(applySpans(text, c.spans), c.redacted) << c.name;
}

// A stop that answers true at its n-th question.
StopCheck stopAtQuestion(int n) {
  // The counter lives in the mutable lambda, so it answers false to the first n − 1 questions and
  // true from the n-th on.
  return [asked = 0, n]() mutable { return ++asked >= n; };
}

// A text copy of many findings asks its stop before and while it replaces them:
// wherever the stop comes, the copy ends with WorkStopped and no file.
TEST(RedactorSpans, ATextCopyAsksItsStopThroughoutAndWritesNothingOnceStopped) {
  QString text;
  std::vector<Finding> findings;
  // Three stop intervals of rows, so the stop is asked several times while the findings are
  // replaced.
  const int count = 3 * static_cast<int>(kStopInterval);
  for (int row = 0; row < count; ++row) {
    const QString address = QString("customer%1@example.org").arg(row);
    // Each finding's range is taken from the text length before its row is appended, so it covers
    // exactly that row's address.
    findings.push_back(finding(row, DetectionCategory::email, text.size(), text.size() + address.size()));
    text += address + ",Milano\n";
  }
  AnalyzedDocument document{"customers.csv", SupportedFileKind::text, "text/csv", {}, 0};
  document.pages.push_back(AnalyzedPage{});
  document.pages.front().text = text;
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "text-copy-stop";
  // Clearing the folder first keeps a file left by an earlier run from breaking the emptiness
  // checks.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path target = folder / "customers_r.csv";

  // The stop comes at its first, second or third question, and each time the folder must stay
  // empty, with neither a partial copy nor a temporary file.
  for (const int question : {1, 2, 3}) {
    SCOPED_TRACE(question);
    EXPECT_THROW(redactText(document, findings, target, stopAtQuestion(question)), WorkStopped);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
  }
  // With a stop that never answers true, the copy is written and the call returns the number of
  // findings.
  EXPECT_EQ(redactText(document, findings, target, [] { return false; }), count);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace velquin::Redactor

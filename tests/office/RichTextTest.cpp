// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/RichText.h"

#include <gtest/gtest.h>

namespace velquin {
namespace {

// Attributes with bold as the only set flag.
RichTextAttributes bold() {
  RichTextAttributes a;
  a.bold = true;
  return a;
}

// A link with a fixed tooltip, so runs still differ by tooltip until both attributes are removed.
RichTextAttributes linked(const QString& target) {
  RichTextAttributes a;
  a.link = target;
  a.tooltip = "tip";
  return a;
}

// Attributes for an attachment run, used with a single U+FFFC character.
RichTextAttributes picture() {
  RichTextAttributes a;
  a.attachment = true;
  return a;
}

// "plain BOLD plain" with the middle word bold.
RichText sample() {
  // Runs are 0 to 4 plain, 5 to 31 bold (27 characters) and 32 to 35 plain, for a length of 36;
  // the cases below rely on these offsets.
  RichText text;
  text.append(QStringLiteral("IBAN "), {});
  text.append(QStringLiteral("IT60X0542811101000000123456"), bold());
  text.append(QStringLiteral(" end"), {});
  return text;
}

// Checks the run invariant: runs follow on from 0 without gaps, none is empty, neighbours never
// have equal attributes because those would merge, and the last ends at the text length.
void expectRunsCoverText(const RichText& text) {
  qsizetype position = 0;
  for (std::size_t i = 0; i < text.runs().size(); ++i) {
    const RichTextRun& run = text.runs()[i];
    EXPECT_EQ(run.start, position);
    EXPECT_GT(run.length, 0);
    if (i > 0) {
      EXPECT_FALSE(run.attributes == text.runs()[i - 1].attributes);
    }
    position += run.length;
  }
  EXPECT_EQ(position, text.length());
}

// Each case replaces one range with "[IBAN]" and checks that all six inserted characters take the
// boldness of the first replaced character, or of the one before an empty range, or plain at
// position 0.
TEST(RichText, ReplacementTakesAttributesOfFirstReplacedOrPrecedingCharacter) {
  struct Case {
    const char* name;
    RichTextRange range;
    QString expectedText;
    bool placeholderBold;
  };
  // {0,10} starts on plain 'I' and so stays plain though it eats five bold characters; {32,0}
  // follows bold index 31; {33,100} is clamped to end at 36; {30,6} starts inside the bold run and
  // swallows the plain tail.
  const Case cases[] = {
      {"starts in bold run", {5, 27}, "IBAN [IBAN] end", true},
      {"starts in plain run, ends in bold", {0, 10}, "[IBAN]0542811101000000123456 end", false},
      {"empty range after bold character", {32, 0}, "IBAN IT60X0542811101000000123456[IBAN] end", true},
      {"empty range after plain character", {5, 0}, "IBAN [IBAN]IT60X0542811101000000123456 end", false},
      {"empty range at start", {0, 0}, "[IBAN]IBAN IT60X0542811101000000123456 end", false},
      {"range past the end is clamped", {33, 100}, "IBAN IT60X0542811101000000123456 [IBAN]", false},
      {"last character of the text", {35, 1}, "IBAN IT60X0542811101000000123456 en[IBAN]", false},
      {"whole last run", {32, 4}, "IBAN IT60X0542811101000000123456[IBAN]", false},
      {"empty range at the end", {36, 0}, "IBAN IT60X0542811101000000123456 end[IBAN]", false},
      {"tail reaching into the bold run", {30, 6}, "IBAN IT60X05428111010000001234[IBAN]", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RichText text = sample();
    text.replace({{c.range, QStringLiteral("[IBAN]")}});
    EXPECT_EQ(text.text(), c.expectedText);
    const qsizetype at = text.text().indexOf(QStringLiteral("[IBAN]"));
    // Six is the length of "[IBAN]".
    for (qsizetype i = at; i < at + 6; ++i) EXPECT_EQ(text.attributesAt(i).bold, c.placeholderBold);
    expectRunsCoverText(text);
  }
}

TEST(RichText, ReplacingWholeTextAndErasingKeepRunsConsistent) {
  RichText text = sample();
  // The whole text takes the plain attributes of index 0, leaving one non-bold run.
  text.replace({{{0, text.length()}, QStringLiteral("x")}});
  EXPECT_EQ(text.text(), "x");
  ASSERT_EQ(text.runs().size(), 1u);
  EXPECT_FALSE(text.runs()[0].attributes.bold);
  // Erasing the last character leaves no runs at all, and inserting into empty text creates a
  // single run again.
  text.replace({{{0, 1}, {}}});
  EXPECT_TRUE(text.text().isEmpty());
  EXPECT_TRUE(text.runs().empty());
  text.replace({{{0, 0}, QStringLiteral("new")}});
  EXPECT_EQ(text.text(), "new");
  expectRunsCoverText(text);
}

// Removing link and tooltip makes all four runs equal, so they merge into one run over the whole
// text.
TEST(RichText, RemovingLinkAndTooltipLeavesNoneAndMergesRuns) {
  RichText text;
  text.append(QStringLiteral("see "), {});
  text.append(QStringLiteral("here"), linked("https://example.com"));
  text.append(QStringLiteral(" and "), {});
  text.append(QStringLiteral("there"), linked("mailto:a@b.it"));
  text.removeAttribute(RichTextAttribute::link);
  text.removeAttribute(RichTextAttribute::tooltip);
  for (const RichTextRun& run : text.runs()) {
    EXPECT_TRUE(run.attributes.link.isEmpty());
    EXPECT_TRUE(run.attributes.tooltip.isEmpty());
  }
  EXPECT_EQ(text.runs().size(), 1u);
  expectRunsCoverText(text);
}

// Three one-character attachment runs come back in order, the middle one at 3 after U+FFFC and "a
// "; erasing all three leaves "a  b" with " b" still bold at index 3.
TEST(RichText, DeletingAttachmentRangesLeavesNoObjectCharacter) {
  RichText text;
  text.append(u'\uFFFC', picture());
  text.append(QStringLiteral("a "), {});
  text.append(u'\uFFFC', picture());
  text.append(QStringLiteral(" b"), bold());
  text.append(u'\uFFFC', picture());
  const std::vector<RichTextRange> ranges = text.attachmentRanges();
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_EQ(ranges[1], (RichTextRange{3, 1}));
  std::vector<RichTextReplacement> erasures;
  for (const RichTextRange& range : ranges) erasures.push_back({range, {}});
  text.replace(erasures);
  EXPECT_EQ(text.text(), "a  b");
  EXPECT_FALSE(text.text().contains(QChar(0xFFFC)));
  EXPECT_TRUE(text.attachmentRanges().empty());
  EXPECT_TRUE(text.attributesAt(3).bold);
  expectRunsCoverText(text);
}

// Several ranges replaced at once: each new text takes the attributes of the text as
// it stood, touching ranges stay apart, and an overlapping range starts where the
// one before it ends.
TEST(RichText, ManyReplacementsAtOnceTakeTheAttributesOfTheTextAsItStood) {
  RichText text;
  text.append(QStringLiteral("Anna "), {});
  text.append(QStringLiteral("anna@example.org"), bold());
  text.append(QStringLiteral(" and "), linked("https://example.com"));
  text.append(QStringLiteral("IT60X0542811101000000123456"), bold());
  text.append(QStringLiteral("."), {});
  // Offsets: "Anna " is 0 to 4, the email 5 to 20 bold, " and " 21 to 25 linked, the number 26 to
  // 52 bold, "." at 53. "|" at 21 follows bold index 20; {21,2} still erases. {22,20} overlaps it,
  // so it starts at 23, inside the link, and ends at 42; {40,13} likewise starts at 42 (bold);
  // {52,100} starts at 53 (plain) and is clamped to 54.
  const std::vector<RichTextReplacement> replacements = {
      {{0, 0}, QStringLiteral("<")},
      {{0, 4}, QStringLiteral("[NAME]")},
      {{5, 16}, QStringLiteral("[EMAIL]")},
      {{21, 0}, QStringLiteral("|")},
      {{21, 2}, {}},
      {{22, 20}, QStringLiteral("[IBAN]")},
      {{40, 13}, QStringLiteral("[CARD]")},
      {{52, 100}, QStringLiteral(">")},
  };
  text.replace(replacements);
  EXPECT_EQ(text.text(), "<[NAME] [EMAIL]|[IBAN][CARD]>");
  const auto boldAt = [&](const char* part) { return text.attributesAt(text.text().indexOf(part)).bold; };
  EXPECT_FALSE(boldAt("<"));
  EXPECT_FALSE(boldAt("[NAME]"));
  EXPECT_TRUE(boldAt("[EMAIL]"));
  EXPECT_TRUE(boldAt("|"));
  // [IBAN] takes the link of index 23, though most of what it replaces was bold.
  EXPECT_EQ(text.attributesAt(text.text().indexOf("[IBAN]")).link, "https://example.com");
  EXPECT_TRUE(boldAt("[CARD]"));
  EXPECT_FALSE(boldAt(">"));
  expectRunsCoverText(text);
}

}  // namespace
}  // namespace velquin

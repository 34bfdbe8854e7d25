// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/CustomTermDetector.h"

#include "library/detection/DetectionEngine.h"
#include "library/detection/TextFolding.h"

#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::utf8;

// A detection reduced to its half-open UTF-16 range and its value, with defaulted equality so a
// whole list of found hits can be compared against an expected list in one EXPECT_EQ.
struct Hit {
  std::int64_t lower;
  std::int64_t upper;
  std::u16string value;

  friend bool operator==(const Hit&, const Hit&) = default;
};

// Builds a detector from the prepared form of the terms, runs it once, checks that every detection
// is a custom term, and sorts the hits by start and then end, so the comparison does not depend on
// the order the detector emits them.
std::vector<Hit> hits(const std::vector<std::u16string>& terms, std::u16string_view text) {
  const CustomTermDetector detector(CustomTermDetector::preparedTerms(terms));
  std::vector<Hit> found;
  for (const Detection& detection : detector.detect(text)) {
    EXPECT_EQ(detection.category, DetectionCategory::customTerm);
    found.push_back(Hit{detection.utf16Range.lowerBound, detection.utf16Range.upperBound, detection.value});
  }
  // std::sort is not stable, so hits that tie on both bounds come out in any order; this only
  // shows when such hits carry different values.
  std::sort(found.begin(), found.end(), [](const Hit& a, const Hit& b) {
    return a.lower != b.lower ? a.lower < b.lower : a.upper < b.upper;
  });
  return found;
}

// Renders hits as "[lower,upper)value " so a failed comparison prints what was found; for example,
// one hit on ACME at 3..7 prints "[3,7)ACME ".
std::string describe(const std::vector<Hit>& found) {
  std::string out;
  for (const Hit& hit : found) {
    out += "[" + std::to_string(hit.lower) + "," + std::to_string(hit.upper) + ")" + utf8(hit.value) + " ";
  }
  return out;
}

// One table row: a label printed on failure, the raw terms, the text, and the hits expected after
// sorting.
struct SearchCase {
  const char* what;
  std::vector<std::u16string> terms;
  std::u16string text;
  std::vector<Hit> expected;
};

// Ranges count UTF-16 units of the original text, not of the folded text. The decomposed grave
// widens the hit to 3..9 against 3..8 for the precomposed form. The emoji's surrogate pair puts
// Acme at 2. Straße is one unit shorter than strasse yet matches at 12..18, while Hauptstraße is
// rejected because the match sits inside a longer word. In "aaa aa" the rejected match at 0 moves
// the search past 2, so the only hit is 4..6.
TEST(CustomTermDetectorTest, FindsWholeWordsWhateverTheirCaseAndAccents) {
  const std::vector<SearchCase> cases = {
      {"case", {u"Acme"}, u"by ACME today", {{3, 7, u"ACME"}}},
      {"possessive", {u"Acme"}, u"Acme's board", {{0, 4, u"Acme"}}},
      {"hyphen after", {u"Acme"}, u"Acme-Gruppe", {{0, 4, u"Acme"}}},
      {"underscores", {u"Acme"}, u"_Acme_", {{1, 5, u"Acme"}}},
      {"full stop", {u"Acme"}, u"see Acme.", {{4, 8, u"Acme"}}},
      {"apostrophe before", {u"Acme"}, u"l'Acme", {{2, 6, u"Acme"}}},
      {"whole text", {u"Acme"}, u"Acme", {{0, 4, u"Acme"}}},
      {"start and end", {u"Acme"}, u"Acme and acme", {{0, 4, u"Acme"}, {9, 13, u"acme"}}},
      {"inside a longer word", {u"Acme"}, u"AcmeCorp xAcme Acme2 2Acme", {}},
      {"zero-width space inside", {u"Acme"}, u"Ac\u200Bme", {}},
      {"soft hyphen inside", {u"Acme"}, u"Ac\u00ADme", {}},
      {"accent in text, precomposed", {u"citta"}, u"La Citt\u00E0 Alta", {{3, 8, u"Citt\u00E0"}}},
      {"accent in text, decomposed", {u"citta"}, u"La Citta\u0300 Alta", {{3, 9, u"Citta\u0300"}}},
      {"accent in term", {u"citt\u00E0"}, u"CITTA", {{0, 5, u"CITTA"}}},
      {"sharp s", {u"strasse"}, u"Hauptstra\u00DFe Stra\u00DFe", {{12, 18, u"Stra\u00DFe"}}},
      {"half of a sharp s is no hit", {u"stras"}, u"Stra\u00DFe", {}},
      {"o with stroke is not o", {u"Soren"}, u"S\u00F8ren", {}},
      {"letter with a mark before", {u"Acme"}, u"e\u0301Acme", {}},
      {"mark on the next letter", {u"Acme"}, u"Acmee\u0301", {}},
      {"emoji before", {u"Acme"}, u"\U0001F600Acme", {{2, 6, u"Acme"}}},
      {"flag emoji after", {u"Acme"}, u"Acme\U0001F1EE\U0001F1F9", {{0, 4, u"Acme"}}},
      {"letter of another script after", {u"Acme"}, u"Acme\u0436", {}},
      {"digit of another script before", {u"Acme"}, u"\u0663Acme", {}},
      {"no-break space in the text", {u"Citt\u00E0 Alta"}, u"Citt\u00E0\u00A0Alta", {}},
      {"two spaces do not match one", {u"Progetto Fenice"}, u"Progetto  Fenice", {}},
      {"line break does not match a space", {u"Progetto Fenice"}, u"Progetto\nFenice", {}},
      {"spaces around the term", {u"  Acme \n"}, u"Acme", {{0, 4, u"Acme"}}},
      {"several occurrences", {u"Acme"}, u"Acme, acme; ACME", {{0, 4, u"Acme"}, {6, 10, u"acme"}, {12, 16, u"ACME"}}},
      {"a skipped hit moves the search start", {u"aa"}, u"aaa aa", {{4, 6, u"aa"}}},
      {"overlapping terms both report", {u"Acme", u"Acme Italia"}, u"Acme Italia",
       {{0, 4, u"Acme"}, {0, 11, u"Acme Italia"}}},
      {"case variants report the same range twice", {u"acme", u"ACME"}, u"Acme",
       {{0, 4, u"Acme"}, {0, 4, u"Acme"}}},
      {"blank terms", {u"  ", u"\n"}, u"  \n", {}},
      {"lone surrogates around the term", {u"Acme"}, std::u16string(u"\xD800" u"Acme" u"\xDC00"), {{1, 5, u"Acme"}}},
      {"term of marks only folds to nothing", {u"\u0301\u0300"}, u"a\u0301\u0300b \u0301", {}},
  };
  // Every case runs even after a failure; the label and the described hits identify the failing
  // one.
  for (const SearchCase& c : cases) {
    const std::vector<Hit> found = hits(c.terms, c.text);
    EXPECT_EQ(found, c.expected) << c.what << ": " << describe(found);
  }
}

// The terms carry an en dash, a minus sign or a no-break space while the texts carry the plain
// forms, and each still matches, with the range counted in the text as given.
TEST(CustomTermDetectorTest, DashesAndNoBreakSpacesInTermsMatchTheNormalisedText) {
  // The detector sees the normalised text, where every dash is "-" and every
  // no-break space a space; the terms are normalised the same way.
  const std::vector<SearchCase> cases = {
      {"en dash", {u"Rossi\u2013Bianchi"}, u"Studio Rossi-Bianchi", {{7, 20, u"Rossi-Bianchi"}}},
      {"minus sign", {u"A\u2212B Group"}, u"the A-B Group", {{4, 13, u"A-B Group"}}},
      {"no-break space", {u"Citt\u00E0\u00A0Alta"}, u"Citt\u00E0 Alta", {{0, 10, u"Citt\u00E0 Alta"}}},
  };
  // The same table loop as above, with the label and found hits printed on failure.
  for (const SearchCase& c : cases) {
    const std::vector<Hit> found = hits(c.terms, c.text);
    EXPECT_EQ(found, c.expected) << c.what << ": " << describe(found);
  }
}

// Surrounding white space is trimmed, so " Acme " merges with "Acme". Empty and blank terms go.
// "Acme" and "acme" both stay. Order is by grapheme clusters, longest first, with ties kept in
// input order: 15, 4, 4, then three emoji (3 clusters, 6 units), then e with two marks and x (2
// clusters, 4 units).
TEST(CustomTermDetectorTest, PreparesTermsTrimmedUniqueAndLongestFirst) {
  const std::vector<std::u16string> prepared = CustomTermDetector::preparedTerms(
      {u" Acme ", u"Acme", u"", u"\t\n", u"acme", u"Progetto Fenice", u"e\u0301\u0301x", u"\U0001F600\U0001F600\U0001F600"});
  const std::vector<std::u16string> expected = {u"Progetto Fenice", u"Acme", u"acme",
                                                u"\U0001F600\U0001F600\U0001F600", u"e\u0301\u0301x"};
  EXPECT_EQ(prepared, expected);
  // An empty term list prepares to an empty list.
  EXPECT_TRUE(CustomTermDetector::preparedTerms({}).empty());
}

// A single detector over all 202 terms must give exactly the union of single-term runs, so
// searching many terms at once may neither lose nor add hits.
TEST(CustomTermDetectorTest, ManyTermsGiveTheSameHitsAsOneTermAtATime) {
  std::vector<std::u16string> terms;
  // Term i is "Cliente " plus letter i%26 and i/26+1 x's, so i=0 gives "Cliente Ax" and i=27 gives
  // "Cliente Bxx".
  for (int i = 0; i < 200; ++i) terms.push_back(u"Cliente " + std::u16string(1, u'A' + i % 26) + std::u16string(i / 26 + 1, u'x'));
  terms.push_back(u"Cliente");
  terms.push_back(u"Stra\u00DFe");
  std::u16string text;
  for (int i = 0; i < 300; ++i) {
    text += u"Il CLIENTE " + std::u16string(1, u'a' + i % 26) + std::u16string(i % 9 + 1, u'X') +
            u" e la Strasse, clientela STRASSE-cliente\n";
  }
  std::vector<Hit> oneByOne;
  for (const std::u16string& term : terms) {
    for (const Hit& hit : hits({term}, text)) oneByOne.push_back(hit);
  }
  std::sort(oneByOne.begin(), oneByOne.end(), [](const Hit& a, const Hit& b) {
    return a.lower != b.lower ? a.lower < b.lower : a.upper < b.upper;
  });
  const std::vector<Hit> together = hits(terms, text);
  // Guards against a vacuous pass where both lists are empty.
  EXPECT_FALSE(together.empty());
  EXPECT_EQ(together, oneByOne);
}

// The search as a plain per-term loop over the folded text, with grapheme
// clusters from a character break iterator, to compare the detector against.
std::vector<Hit> referenceHits(const std::vector<std::u16string>& terms, const std::u16string& text) {
  // The root-locale character instance yields grapheme cluster boundaries, so preceding() below
  // steps back over a whole cluster, base letter and marks together.
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> clusters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // A read-only alias of text without a copy, so text must outlive source and the break iterator
  // using it.
  const icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
  clusters->setText(source);
  // char32At returns the code point covering index, even from the trail half of a pair; a lone
  // surrogate is returned as itself, whose category is neither L nor N, which is why "lone
  // surrogates around the term" still finds Acme at 1..5.
  const auto letterOrNumber = [&](std::size_t index) {
    return (U_GET_GC_MASK(source.char32At(static_cast<int32_t>(index))) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
  };
  // The whole text is folded once and shared by all terms; sourceStart and sourceEnd map folded
  // offsets back to the original text.
  const FoldedText folded = foldText(text);
  std::vector<Hit> found;
  // Uses the prepared terms, like the detector, so both search the same trimmed, unique list.
  for (const std::u16string& term : CustomTermDetector::preparedTerms(terms)) {
    const std::u16string needle = foldedKey(term);
    // A term that folds to nothing, such as combining marks only, is skipped; find with an empty
    // needle would match at every offset.
    if (needle.empty()) continue;
    std::size_t start = 0;
    for (std::size_t hit = folded.units.find(needle, start); hit != std::u16string::npos;
         hit = folded.units.find(needle, start)) {
      const std::size_t end = hit + needle.size();
      // Rejects a match that splits the fold of one source character, such as "stras" ending
      // between the two s of a folded ß. It retries one unit later rather than after the match,
      // since a valid match may start inside the rejected one.
      if (!folded.isSourceBoundary(hit) || !folded.isSourceBoundary(end)) {
        start = hit + 1;
        continue;
      }
      const std::size_t lower = folded.sourceStart[hit];
      // The hit ends at the source end of its last folded unit and is then widened over any
      // following combining marks, so the grave after "Citta" belongs to the value.
      std::size_t upper = folded.sourceEnd(end - 1, text);
      while (upper < text.size() && (U_GET_GC_MASK(source.char32At(static_cast<int32_t>(upper))) & U_GC_M_MASK)) {
        upper += U16_LENGTH(source.char32At(static_cast<int32_t>(upper)));
      }
      // The next search starts after the match and after every folded unit whose source lies
      // inside the widened range, even when the word-boundary test below rejects this hit. In "aaa
      // aa" the match at 0 is rejected, yet the search resumes at 2, so the overlapping match at 1
      // is never tried.
      start = end;
      while (start < folded.units.size() && static_cast<std::size_t>(folded.sourceStart[start]) < upper) ++start;
      // Looks at the start of the preceding grapheme cluster, so an e carrying an acute before
      // Acme counts as a letter and blocks the hit, while an emoji does not.
      const bool before = lower > 0 && letterOrNumber(clusters->preceding(static_cast<int32_t>(lower)));
      const bool after = upper < text.size() && letterOrNumber(upper);
      // Punctuation, underscores, hyphens, apostrophes and symbols are neither letters nor
      // numbers, so they bound a word, while a letter or digit of any script blocks it.
      if (!before && !after) {
        found.push_back(Hit{static_cast<std::int64_t>(lower), static_cast<std::int64_t>(upper),
                            text.substr(lower, upper - lower)});
      }
    }
  }
  // The same ordering as hits(), so the two lists compare element by element.
  std::sort(found.begin(), found.end(), [](const Hit& a, const Hit& b) {
    return a.lower != b.lower ? a.lower < b.lower : a.upper < b.upper;
  });
  return found;
}

// The pieces mix case pairs, ß, precomposed and decomposed é, a lone combining acute, an emoji,
// U+200B, a space, a hyphen and a digit, so random texts reach folding, cluster and boundary edge
// cases.
TEST(CustomTermDetectorTest, RandomTextsMatchThePlainPerTermSearch) {
  const std::vector<std::u16string> alphabet = {u"a", u"A", u"s", u"S", u"\u00DF", u"e", u"\u00E9", u"e\u0301",
                                                u" ", u"-", u"1", u"\U0001F600", u"\u0301", u"\u200B"};
  // mt19937's output sequence is fixed by the standard, so seed 7 gives the same rounds everywhere
  // and a failing round can be reproduced.
  std::mt19937 random(7);
  const auto randomText = [&](std::size_t pieces) {
    std::u16string text;
    for (std::size_t i = 0; i < pieces; ++i) text += alphabet[random() % alphabet.size()];
    return text;
  };
  std::size_t totalHits = 0;
  for (int round = 0; round < 200; ++round) {
    std::vector<std::u16string> terms;
    // Six terms of one to four pieces each; duplicates and blank terms can occur.
    for (int i = 0; i < 6; ++i) terms.push_back(randomText(1 + random() % 4));
    const std::u16string text = randomText(300);
    std::vector<Hit> oneByOne;
    // The single-term runs iterate over prepared terms, so a duplicate among the six random terms
    // does not count its hits twice.
    for (const std::u16string& term : CustomTermDetector::preparedTerms(terms)) {
      for (const Hit& hit : hits({term}, text)) oneByOne.push_back(hit);
    }
    std::sort(oneByOne.begin(), oneByOne.end(), [](const Hit& a, const Hit& b) {
      return a.lower != b.lower ? a.lower < b.lower : a.upper < b.upper;
    });
    const std::vector<Hit> together = hits(terms, text);
    // ASSERT ends the test at the first bad round and prints its number.
    ASSERT_EQ(together, oneByOne) << "round " << round;
    ASSERT_EQ(together, referenceHits(terms, text)) << "round " << round;
    totalHits += together.size();
    // Each hit must be non-empty, lie inside the text and carry exactly the text it covers.
    for (const Hit& hit : together) {
      ASSERT_LE(0, hit.lower);
      ASSERT_LT(hit.lower, hit.upper);
      ASSERT_LE(hit.upper, static_cast<std::int64_t>(text.size()));
      ASSERT_EQ(hit.value, text.substr(hit.lower, hit.upper - hit.lower));
    }
  }
  // Ensures the random inputs produced enough hits for the comparisons to mean something.
  EXPECT_GT(totalHits, 100u);
}

// The options initialiser gives detectNames first and then the custom terms, as the rows below
// show.
struct EngineCase {
  const char* what;
  DetectionOptions options;
  std::u16string text;
  std::vector<std::tuple<DetectionCategory, std::int64_t, std::int64_t, std::u16string>> expected;
};

// Unlike the detector alone, the engine merges case variants into one detection and drops a custom
// term lying inside a longer term, a name or an e-mail address. A phone number inside a longer
// custom term is kept. Values keep the text's own apostrophes, quotes, dashes and narrow spaces.
TEST(CustomTermDetectorTest, ThroughTheEngine) {
  using C = DetectionCategory;
  const std::vector<EngineCase> cases = {
      {"case variants give one detection", {false, {u"acme", u"ACME", u"Acme"}}, u"Acme", {{C::customTerm, 0, 4, u"Acme"}}},
      {"a dashed term matches the text's dash", {false, {u"Rossi\u2013Bianchi"}}, u"Studio Rossi\u2013Bianchi",
       {{C::customTerm, 7, 20, u"Rossi\u2013Bianchi"}}},
      {"the value keeps the no-break space", {false, {u"Citt\u00E0 Alta"}}, u"a Citt\u00E0\u00A0Alta.",
       {{C::customTerm, 2, 12, u"Citt\u00E0\u00A0Alta"}}},
      {"a typed apostrophe finds the typographic one", {false, {u"D'Amico"}}, u"Gentile D\u2019Amico,",
       {{C::customTerm, 8, 15, u"D\u2019Amico"}}},
      {"a typographic apostrophe finds the typed one", {false, {u"D\u2019Amico"}}, u"Studio D'Amico",
       {{C::customTerm, 7, 14, u"D'Amico"}}},
      {"a left quote and a modifier apostrophe are apostrophes", {false, {u"l'Aquila"}},
       u"l\u2018Aquila e l\u02BCAquila",
       {{C::customTerm, 0, 8, u"l\u2018Aquila"}, {C::customTerm, 11, 19, u"l\u02BCAquila"}}},
      {"typographic double quotes match typed ones", {false, {u"\"Progetto Alba\""}},
       u"il \u201CProgetto Alba\u201D parte", {{C::customTerm, 3, 18, u"\u201CProgetto Alba\u201D"}}},
      {"an em dash and a narrow space match what was typed", {false, {u"Alba - Nord"}},
       u"Alba\u202F\u2014\u202FNord", {{C::customTerm, 0, 11, u"Alba\u202F\u2014\u202FNord"}}},
      {"an apostrophe is no letter: a different word stays unmatched", {false, {u"D'Amico"}},
       u"DAmico e D\u2019Amicone", {}},
      {"a term spanning a phone number keeps both", {false, {u"Centralino 02 1234 5678"}},
       u"Centralino 02 1234 5678.",
       {{C::customTerm, 0, 23, u"Centralino 02 1234 5678"}, {C::phone, 11, 23, u"02 1234 5678"}}},
      {"a term inside a name is dropped", {true, {u"Mario"}}, u"Firma: Mario Rossi",
       {{C::personName, 7, 18, u"Mario Rossi"}}},
      {"a shorter term inside a longer one is dropped", {false, {u"Acme", u"Acme Italia"}}, u"Acme Italia",
       {{C::customTerm, 0, 11, u"Acme Italia"}}},
      {"a term inside an e-mail address is dropped", {false, {u"acme"}}, u"info@acme.it", {{C::email, 0, 12, u"info@acme.it"}}},
      {"blank terms find nothing", {false, {u" ", u"\t"}}, u" \t Acme", {}},
      {"no terms, no custom term", {false, {}}, u"Acme", {}},
  };
  // Each case gets its own engine with its own options; categories and ranges are compared in the
  // engine's output order.
  for (const EngineCase& c : cases) {
    std::vector<std::tuple<DetectionCategory, std::int64_t, std::int64_t, std::u16string>> found;
    for (const Detection& d : DetectionEngine(c.options).detect(c.text)) {
      found.emplace_back(d.category, d.utf16Range.lowerBound, d.utf16Range.upperBound, d.value);
    }
    EXPECT_EQ(found, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace velquin

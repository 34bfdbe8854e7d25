// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/NameTagger.h"

#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "library/detection/DetectionEngine.h"
#include "library/detection/PersonNameDetector.h"
#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::utf8;

// Tests person-name detection mostly through tables of texts, each with the exact names it must
// yield in order, which expectNames checks by running PersonNameDetector through names(). The
// cases cover titles, labels and greetings before names, as well as cities, streets, companies,
// months and acronyms that must yield nothing. They also cover surname-like words that end a run
// unless a person is shown, and hyphenated pairs that name a method. Further tests read
// NameTagger::tokens() and NameTagger::names() directly, feed malformed and very long input, go
// through DetectionEngine and its options, and run detectors on eight threads at once.
std::vector<std::string> names(std::u16string_view text) {
  std::vector<std::string> found;
  for (const Detection& detection : PersonNameDetector().detect(text)) found.push_back(utf8(detection.value));
  return found;
}

// One input text and the detected values it must yield, in UTF-8 and in order; an empty list means
// no name at all.
struct NameCase {
  std::u16string text;
  std::vector<std::string> expected;
};

// Each text gives exactly its expected names, in order.
void expectNames(const std::vector<NameCase>& cases) {
  for (const NameCase& c : cases) {
    // The text is streamed in UTF-8 on failure, so the failing case can be seen.
    EXPECT_EQ(names(c.text), c.expected) << utf8(c.text);
  }
}

TEST(NameTaggerTest, TagsPeopleAndNothingElse) {
  // A title or label such as Sig., avv., Dott.ssa or Cognome e nome is left out of the value. A
  // name may be written surname first, may carry particles such as van, De or van der, and drops a
  // possessive 's written with either apostrophe. A line break or double space between the words,
  // a street prefix such as Via, a company suffix such as S.r.l. or & C., or an institution word
  // such as Aeroporto or stadio before the words yields no name. A lone given name with no title
  // or surname (Maria ha firmato) yields nothing, and so does an initial left dangling after a
  // surname (Mario R.).
  const std::vector<NameCase> cases = {
      {u"Mario Rossi", {"Mario Rossi"}},
      {u"Firmato: Anna Maria De Luca, Milano.", {"Anna Maria De Luca"}},
      {u"Cognome e nome: Rossi Mario", {"Rossi Mario"}},
      {u"Il Sig. Giuseppe Verdi dichiara", {"Giuseppe Verdi"}},
      {u"nello studio dell'avv. Francesca Esposito in Roma", {"Francesca Esposito"}},
      {u"Gentile Dott.ssa Neri,", {"Neri"}},
      {u"We met Mario Rossi's lawyer.", {"Mario Rossi"}},
      {u"We met Mario Rossi\u2019s lawyer.", {"Mario Rossi"}},
      {u"Ludwig van Beethoven wrote it", {"Ludwig van Beethoven"}},
      {u"Studio Rossi-Bianchi and Mario Rossi-Bianchi", {"Mario Rossi-Bianchi"}},
      {u"MARIO ROSSI", {"MARIO ROSSI"}},
      {u"Dear Mr Smith, thanks", {"Smith"}},
      {u"Gentile Mario Rossi, ", {"Mario Rossi"}},
      {u"Milano, Napoli, Boston", {}},
      {u"Via Roma 12, Milano", {}},
      {u"Via Giuseppe Verdi 3", {}},
      {u"Acme Corp", {}},
      {u"Alfa S.r.l.", {}},
      {u"Mario Rossi S.r.l.", {}},
      {u"Mario\nRossi", {}},
      {u"Mario  Rossi", {}},
      {u"CONTRATTO DI LOCAZIONE", {}},
      {u"Maria ha firmato", {}},
      {u"In Italia la legge. On Monday we met. Per Milano. Con Acme Italia. Ma Roma no. To London. So Long.", {}},
      {u"Per Mario Rossi e Con Anna Bianchi", {"Mario Rossi", "Anna Bianchi"}},
      {u"So Bill said to The Queen WITH ALICE; Miss Alice and Sir Walter Scott", {"Alice", "Walter Scott"}},
      {u"Ciao Giulia, Dear Sarah", {"Giulia", "Sarah"}},
      {u"Ciao Milano", {}},
      {u"Nome: Mario\tCognome:\tZanzottera", {"Mario", "Zanzottera"}},
      // A label joined to another word labels a person only for a person's field.
      {u"Upstream-Name: Boost\nPackage-Name: Nettle\nFull-Name: Zanzottera\nFirst-Name: Mario", {"Zanzottera", "Mario"}},
      {u"Sig.ri Amato presenti", {"Amato"}},
      {u"Laura van der Berg and Francesca Esposito del Foro di Milano", {"Laura van der Berg", "Francesca Esposito"}},
      {u"De Luca Mario", {"De Luca Mario"}},
      {u"nato a San Giovanni Rotondo", {}},
      {u"Baker Street, Victoria Station", {}},
      {u"Aeroporto Marco Polo, Liceo Giulio Cesare, Teatro Carlo Felice, Universit\u00E0 Luigi Bocconi, UNIVERSITA\u0300 Luigi Bocconi", {}},
      {u"lo stadio Giuseppe Meazza e Mario Rossi", {"Mario Rossi"}},
      {u"Rossi Mario & C. S.n.c.", {}},
      {u"Stefano Mancini di Elettro Nord Srl", {"Stefano Mancini"}},
      {u"M. Dupont et Mme Durand", {"Dupont", "Durand"}},
      {u"John F. Kennedy, Anna M. Kedzierska and John R. R. Tolkien; Mario R.", {"John F. Kennedy", "Anna M. Kedzierska", "John R. R. Tolkien"}},
      {u"MS Visual Studio, GnuPG Made Easy, SIG. MARIO ROSSI, DOTT.SSA NERI", {"MARIO ROSSI", "NERI"}},
      {u"a cura dell'Ing. Paolo Zanzottera", {"Paolo Zanzottera"}},
      {u"Thomas M\u00FCller, Nicol\u00F2 Ricci", {"Thomas M\u00FCller", "Nicol\u00F2 Ricci"}},
  };
  expectNames(cases);
}

TEST(NameTaggerTest, OrdinaryWordsMonthsAndWeekdaysAreNoNameParts) {
  // Weekday and month abbreviations in a date line, ordinary capitalised words, and a title
  // followed by such a word (Mr. Thu, Sig. Maggio) give nothing. Domenica and Jan, which are also
  // ordinary words, still count when a surname follows.
  const std::vector<NameCase> cases = {
      {u"M. Delete the file", {}},
      {u"Contact J\u00FCrgen Schmidt for details", {"J\u00FCrgen Schmidt"}},
      {u"Date:   Thu May 3 11:18:02 2018 -0700", {}},
      {u"Sun Mar 25 15:36:04 1997  Ken Pizzini", {"Ken Pizzini"}},
      {u"Mr. Thu", {}},
      {u"Sig. Maggio", {}},
      {u"Copyright Mario Rossi", {"Mario Rossi"}},
      {u"Co-Authored-By: Paul Eggert; Co-Authored-by: Eugene Syromyatnikov", {"Paul Eggert", "Eugene Syromyatnikov"}},
      {u"Oggetto: Allegato Contratto", {}},
      {u"Gentile Domenica Rossi", {"Domenica Rossi"}},
      {u"Jan Novak and Mario Rossi", {"Jan Novak", "Mario Rossi"}},
  };
  expectNames(cases);
}

TEST(NameTaggerTest, CommonGivenNamesOfEveryLocaleAreKnown) {
  // Given names from many locales are found before a surname. Capitalised phrases whose first word
  // is also a rare given name, such as Amore, Salvo, Gentile or Like, give nothing, while Line,
  // Meta and Alpha before a surname stay names.
  const std::vector<NameCase> cases = {
      {u"Rossella Bianchi ha chiamato.", {"Rossella Bianchi"}},
      {u"Referente: Gianluigi Conti", {"Gianluigi Conti"}},
      {u"Ciao, sono Ludovica Ferri", {"Ludovica Ferri"}},
      {u"Firmato Pierpaolo Galli e Ruggero Neri, presente Ignazio Marino", {"Pierpaolo Galli", "Ruggero Neri", "Ignazio Marino"}},
      {u"Meeting notes: Gionata Greco and Demetrio Costa agreed.", {"Gionata Greco", "Demetrio Costa"}},
      {u"Ask Mouhamed Diallo or Floriana Russo.", {"Mouhamed Diallo", "Floriana Russo"}},
      // Ordinary words that the larger lists give as rare given names open no name.
      {u"Amore Mio, Salvo Diversa Indicazione, Gentile Cliente, Benvenuto Utente Registrato", {}},
      {u"Like Unix, Unknown Tags, Emit JUnit, Minor Commits, Media Patent, Press Ctrl, True North, Very High, Numbers Algorithm, Math Library", {}},
      // Given names of the same shape stay names.
      {u"Line Jensen, Meta Hansen and Alpha Diallo", {"Line Jensen", "Meta Hansen", "Alpha Diallo"}},
  };
  expectNames(cases);
}

TEST(NameTaggerTest, PluralsOfAcronymsAreNoNameParts) {
  // Capitalised words with a plural s after capitals (CRs, ALLOCs, VFs) and hyphen-joined capital
  // pairs (AB-BA) are no names. All-capital surnames next to a given name still are, whether the
  // surname comes before or after it.
  const std::vector<NameCase> cases = {
      {u"git-gui: Elide CRs appearing in diff output", {}},
      {u"Skip ALLOCs if the test is skipped; Mark VFs as trusted", {}},
      {u"Fix AB-BA deadlock; fix typos in SY-TA", {}},
      // Names in capitals and the same given names before a surname stay names.
      {u"Patch by Michael MORONI and TORRI Vincent, thanks to AIDA Shinra", {"Michael MORONI", "TORRI Vincent", "AIDA Shinra"}},
      {u"Firmato: Elide Rossi e Mark Evans", {"Elide Rossi", "Mark Evans"}},
      {u"ANNA ROSSI-BIANCHI, ANNA-MARIA ROSSI", {"ANNA ROSSI-BIANCHI", "ANNA-MARIA ROSSI"}},
  };
  expectNames(cases);
}

TEST(NameTaggerTest, WordsThatAreNoSurnameEndTheRun) {
  // After a capitalised word, words such as Linux, Bridge, Street, Time or Island end the run, so
  // the pair gives no name. After a real given name and surname the run just stops before them.
  // After a greeting, title or label they count as the surname.
  const std::vector<NameCase> cases = {
      {u"Arch Linux, Royal Institute of Technology, Sandy Bridge CPUs, Press Kit", {}},
      {u"PIO Lifetime, FOSS Devel, Rome Convention, Little Endian, Link Time Optimization", {}},
      {u"Texas Instruments, SIL International, Personal Finance, Trace Facility, Early Hints, Toy Camera, Sierra Wireless, Emerald Rapids, Young Adult", {}},
      {u"51 Franklin Street, 9 Preston White Drive", {}},
      {u"Irish Standard Time, OASIS Technical Committee, Constant Propagation, Toy Effect, York Central, Wolfram Web Resource, Line Number", {}},
      // The name before such a word stays a name; the same given names before a
      // surname and the words that only look alike stay names.
      {u"Carlos Prados Debian and Sandy Carter; Kit Harington", {"Carlos Prados", "Sandy Carter", "Kit Harington"}},
      {u"Bruce Fields, Bernhard R. Link and Remy Card", {"Bruce Fields", "Bernhard R. Link", "Remy Card"}},
      // Shown to be a person, such a word is a surname after all.
      {u"Dear Andy Bridge, Mr Adam Driver, Name: Sandy Island", {"Andy Bridge", "Adam Driver", "Sandy Island"}},
      {u"Author: Andy Bridge <andy.bridge@example.com>\nSandy Bridge <https://example.com> CPUs", {"Andy Bridge"}},
  };
  expectNames(cases);
}

TEST(NameTaggerTest, MethodsNamedAfterTwoPeopleAreNoNames) {
  // Hyphenated pairs of surnames before a method word such as rounds, iteration, transform, test,
  // constant or projection give no name. A hyphenated given name standing alone, or a hyphenated
  // surname after a given name, still counts.
  const std::vector<NameCase> cases = {
      {u"Run 25 Miller-Rabin rounds, one Newton-Raphson iteration and the Burrows-Wheeler transform", {}},
      {u"one strong Lucas-Selfridge test, the Stefan-Boltzmann constant and the Nell-Hammer projection", {}},
      {u"Run 25 Miller-Rabin tests; the Runge-Kutta constants", {}},
      // Hyphenated names before other words, and before a method word after a
      // space-separated name, stay names.
      {u"Spotted by Jean-Pierre, and Anna Menon-Sen tests; Mario Rossi-Bianchi method", {"Jean-Pierre", "Anna Menon-Sen", "Mario Rossi-Bianchi"}},
  };
  expectNames(cases);
}

TEST(NameTaggerTest, GreetingsAndSalutationsAreNoNames) {
  // Greetings made of capitalised words give no name, and a greeting or title before a generic
  // noun such as Cliente gives nothing either. The same words before a real name still let that
  // name through.
  const std::vector<NameCase> cases = {
      {u"Buon Natale a tutti!", {}},
      {u"Felice Anno Nuovo!", {}},
      {u"Ti auguro Felice Anno Nuovo e Buone Feste", {}},
      {u"Spett.le Cliente,", {}},
      {u"Gentile Cliente, la fattura \u00E8 allegata.", {}},
      {u"Happy New Year and Merry Christmas", {}},
      // The same given names, titles and greetings still stand before names.
      {u"Felice Rossi ha chiamato.", {"Felice Rossi"}},
      {u"Spett.le Rossi,", {"Rossi"}},
      {u"Gentile Cliente Mario Rossi,", {"Mario Rossi"}},
      {u"Buon Natale, Giulia Neri", {"Giulia Neri"}},
  };
  expectNames(cases);
}

TEST(NameTaggerTest, TokensAreTheWordsInOrderWithEachNameJoined) {
  const std::u16string text = u"Il Sig. Mario Rossi, nato a Roma; Rossi's 3 cani.";
  std::vector<std::pair<std::string, bool>> tokens;
  // Each token's range indexes UTF-16 units of text, and the slice is converted back to UTF-8 for
  // the comparison.
  for (const NameToken& token : NameTagger::tokens(text)) {
    tokens.emplace_back(utf8(std::u16string_view(text).substr(token.range.lowerBound, token.range.length())),
                        token.isPersonalName);
  }
  // Punctuation is no token and the title loses its dot. The detected name joins Mario and Rossi
  // into one token flagged as a personal name, while the possessive Rossi's stays one untagged
  // word and the digit is a word too.
  const std::vector<std::pair<std::string, bool>> expected = {
      {"Il", false},   {"Sig", false},  {"Mario Rossi", true}, {"nato", false}, {"a", false},
      {"Roma", false}, {"Rossi's", false}, {"3", false},       {"cani", false}};
  EXPECT_EQ(tokens, expected);
  std::vector<NameToken> names;
  for (const NameToken& token : NameTagger::tokens(text)) {
    if (token.isPersonalName) names.push_back(token);
  }
  // names() must return exactly the flagged tokens of tokens(), in the same order.
  EXPECT_EQ(NameTagger::names(text), names);
}

TEST(NameTaggerTest, OddInputGivesNoNameAndNoCrash) {
  // Empty text, bare whitespace, a lone surrogate, a leading NUL, stray apostrophes and titles, a
  // run of 50000 A's and dangling hyphens each stand in for input that breaks the usual word
  // shapes.
  const std::vector<std::u16string> texts = {
      u"",
      u"   \n\t",
      std::u16string(u"Mario \xD800Rossi"),
      std::u16string(1, u'\0') + u"Mario Rossi",
      u"'s",
      u"\u2019s \u2019 ' '' Sig. . dell' l'",
      std::u16string(50000, u'A'),
      u"Mario-",
      u"-Rossi",
  };
  for (const std::u16string& text : texts) {
    for (const Detection& detection : PersonNameDetector().detect(text)) {
      // Ranges are int64 UTF-16 offsets, and each must lie between 0 and the text length.
      EXPECT_LE(0, detection.utf16Range.lowerBound);
      EXPECT_LE(detection.utf16Range.upperBound, static_cast<std::int64_t>(text.size()));
    }
  }
  EXPECT_EQ(names(std::u16string(u"\0") + u"Mario Rossi"), std::vector<std::string>{"Mario Rossi"});
}

TEST(NameTaggerTest, ALongTextGivesTheSameNamesAsItsLines) {
  const std::u16string line = u"Il Sig. Giuseppe Verdi e Anna Maria De Luca, Via Roma, Acme S.r.l.\n";
  std::u16string text;
  // Each copy of the line yields two names, Giuseppe Verdi and Anna Maria De Luca; Via Roma and
  // the company yield none. So 5000 copies give 10000 detections.
  for (int i = 0; i < 5000; ++i) text += line;
  const std::vector<Detection> found = PersonNameDetector().detect(text);
  ASSERT_EQ(found.size(), 10000u);
  // The line's first name starts after "Il Sig. ", which is 8 units, so the last copy's first name
  // starts at 4999 line lengths plus 8.
  EXPECT_EQ(found[9998].utf16Range.lowerBound, static_cast<std::int64_t>(4999 * line.size() + 8));
  EXPECT_EQ(found[9999].value, u"Anna Maria De Luca");
}

TEST(NameTaggerTest, ThroughTheEngine) {
  const std::u16string text = u"Firma: Mario\u00A0Rossi, Sig. Giuseppe Verdi";
  // With the first option true the engine reports both names. With it false no names come back,
  // even when the second option holds a term that does not occur in the text.
  const std::vector<Detection> found = DetectionEngine(DetectionOptions{true, {}}).detect(text);
  ASSERT_EQ(found.size(), 2u);
  // The range {7, 18} starts after "Firma: ", which is 7 units, and covers Mario, the no-break
  // space U+00A0 and Rossi. The value keeps the no-break space as it stands.
  EXPECT_EQ(found[0], (Detection{DetectionCategory::personName, {7, 18}, u"Mario\u00A0Rossi"}));
  EXPECT_EQ(found[1], (Detection{DetectionCategory::personName, {25, 39}, u"Giuseppe Verdi"}));
  EXPECT_TRUE(DetectionEngine(DetectionOptions{false, {}}).detect(text).empty());
  EXPECT_TRUE(DetectionEngine(DetectionOptions{false, {u"zzz"}}).detect(text).empty());
}

TEST(NameTaggerTest, TitlesAfterAnyApostropheThroughTheEngine) {
  // The engine reads the typographic twins of the apostrophe as the typed one.
  const std::vector<NameCase> cases = {
      {u"a cura dell\u02BCIng. Zanzottera", {"Zanzottera"}},
      {u"a cura dell\u2018avv. Zanzottera", {"Zanzottera"}},
      {u"a cura dell\u2019Ing. Zanzottera", {"Zanzottera"}},
      {u"a cura dell\u02BCing Zanzottera", {}},
  };
  for (const NameCase& c : cases) {
    std::vector<std::string> found;
    for (const Detection& d : DetectionEngine(DetectionOptions{true, {}}).detect(c.text)) found.push_back(utf8(d.value));
    EXPECT_EQ(found, c.expected) << utf8(c.text);
  }
}

TEST(NameTaggerTest, SameNamesFromManyThreadsOnFirstUse) {
  const std::u16string text = u"Il Sig. Giuseppe Verdi, Anna Maria De Luca e Rossi Mario.\n";
  std::vector<std::vector<Detection>> results(8);
  std::vector<std::thread> threads;
  for (auto& result : results) {
    // Each thread builds its own detector and writes only its own slot of results, so no two
    // threads write the same element.
    threads.emplace_back([&text, &result] { result = PersonNameDetector().detect(text); });
  }
  // Every thread is joined before any result is read.
  for (std::thread& thread : threads) thread.join();
  for (const auto& result : results) {
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result, results.front());
  }
}

}  // namespace
}  // namespace velquin

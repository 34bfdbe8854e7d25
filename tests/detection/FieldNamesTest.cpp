// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/FieldNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/detection/DetectionEngine.h"
#include "library/detection/PersonNameDetector.h"
#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::utf8;

// A case: a label, the input text, and the names the person-name detector should return, in order.
struct FieldCase {
  const char* what;
  std::u16string text;
  std::vector<std::string> expected;
};

// Runs the person-name detector alone, without the engine. It checks that each value is the exact
// slice at its range before collecting it as UTF-8.
std::vector<std::string> names(std::u16string_view text) {
  std::vector<std::string> found;
  for (const Detection& detection : PersonNameDetector().detect(text)) {
    EXPECT_EQ(detection.value, text.substr(detection.utf16Range.lowerBound, detection.utf16Range.length()));
    found.push_back(utf8(detection.value));
  }
  return found;
}

// In a delimited row, a known given name makes the capitalised field next to it a name too, in
// either order. Hyphens, apostrophes, two-word surnames and CRLF rows keep the field whole. The
// controls need each condition: adjacent fields, a capitalised neighbour, no place or heading
// word, no code, template or assignment context, and no repeated or two-letter values.
TEST(FieldNames, AGivenNameBesideACapitalisedWordGivesBothFields) {
  const std::vector<FieldCase> cases = {
      {"surname first, semicolons", u"Bianchi;Laura;349 123 4567", {"Bianchi", "Laura"}},
      {"given name first, tabs", u"Laura\tBianchi\tlaura@example.com", {"Laura", "Bianchi"}},
      {"quoted fields with commas", u"\"Smith\",\"John\",\"+44 7400 123456\"", {"Smith", "John"}},
      {"compound surname", u"De Luca;Anna;02 1234 5678", {"De Luca", "Anna"}},
      {"hyphen and apostrophe", u"12;Rossi-Bianchi;Giulia\n13;D'Amico;Paolo",
       {"Rossi-Bianchi", "Giulia", "D'Amico", "Paolo"}},
      {"a CRLF row", u"Neri;Marco\r\nVerdi;Sara\r\n", {"Neri", "Marco", "Verdi", "Sara"}},
      // Negative controls: each relaxed rule needs its given name and its capitalised word.
      {"no given name", u"Rossi;Bianchi;Verdi", {}},
      {"surname in small letters", u"laura;bianchi", {}},
      {"a place word beside it", u"Marco;Via Roma 3", {}},
      {"a heading word beside it", u"Marco;Indirizzo\nData;Marco", {}},
      {"capitals that are no name", u"Marco;ACME", {}},
      {"a sentence in the field", u"Marco;Rossi ha chiamato", {}},
      {"fields that are not neighbours", u"Marco;2;Rossi", {}},
      {"code arguments", u"resize(Max, Width);", {}},
      {"template arguments", u"struct is_map< std::map<Kty,Ty,Pr,Alloc> >\nexpr<T,EL,ER,OP>", {}},
      {"a list in braces", u"add BUILD_{UUIDGEN,CAL,LOGGER,LOOP}", {}},
      {"arguments behind a bracket left open", u"call(Laura, <Bianchi)", {}},
      {"a bracket left open before closed ones", u"<<5;Laura;Bianchi;(nota)", {"Laura", "Bianchi"}},
      {"statements that assign", u"    First;     Edit; FieldByName(FN).AsString:='b01'; Post;", {}},
      {"state code beside a city", u"\"1004\",\"320 Main\",\"Denver\",\"CO\",\"84100\"", {}},
      {"one value twice", u"\"Pacific/Marquesas\",\"MART\",\"MART\",\"-09:30:00\"", {}},
      {"parameters of two letters", u"the parameters Ss,Se,Ah,Al for the scan", {}},
      {"a bracket left open proves nothing", u"<5;Laura;Bianchi", {"Laura", "Bianchi"}},
      {"brackets inside a field", u"Laura;Bianchi;Milano (MI);{nota}", {"Laura", "Bianchi"}},
      {"capitals of a row in capitals", u"BIANCHI;LAURA;349 123 4567", {"BIANCHI", "LAURA"}},
      {"a whole name beside a department", u"4\tGreco Martina\tAmministrazione\tBari", {"Greco Martina"}},
      {"running text lists with \", \"", u"Buon Natale, Giulia Neri", {"Giulia Neri"}},
      {"a line without delimiter", u"Laura Bianchi", {"Laura Bianchi"}},
  };
  // The whole ordered list is compared, so one extra or missing name fails the case. An open
  // bracket only blocks the names when the fields after it read as call arguments; an unmatched
  // "<" before semicolon fields, or brackets inside a field, leave the names found.
  for (const FieldCase& c : cases) EXPECT_EQ(names(c.text), c.expected) << c.what;
}

// A header row naming surname and given-name columns, in any of several languages, makes the
// values under those columns names. This holds even in small letters, as "rossi" and "laura" show.
TEST(FieldNames, HeadersNamingTheColumnsMakeTheirValuesNames) {
  const std::vector<FieldCase> cases = {
      {"Italian workbook columns", u"Cognome\tNome\tTelefono\nZanzottera\tGinevrina\t02 1234 5678\nrossi\tlaura\t",
       {"Zanzottera", "Ginevrina", "rossi", "laura"}},
      {"Outlook export", u"\"First Name\",\"Middle Name\",\"Last Name\",\"E-mail Address\"\n\"Anna\",\"\",\"Berg\",\"anna@example.com\"",
       {"Anna", "Berg"}},
      {"Google export", u"Given Name,Family Name,Phone 1 - Value\nOlwen,Pryce,+44 7400 123456", {"Olwen", "Pryce"}},
      {"German", u"Nachname;Vorname\nM\u00FCller;J\u00FCrgen", {"M\u00FCller", "J\u00FCrgen"}},
      {"French", u"Nom;Pr\u00E9nom\nDurand;Ana\u00EFs", {"Durand", "Ana\u00EFs"}},
      {"English with underscores", u"first_name;last_name\nSam;Quill", {"Sam", "Quill"}},
      // Negative controls: a header reaches only its columns, down to a blank line.
      {"other columns stay", u"Nome;Cognome;Citt\u00E0\nXanthe;Quill;Bergamo", {"Xanthe", "Quill"}},
      {"a blank line ends the table", u"Name;Surname\nXanthe;Quill\n\nTotale;Importo", {"Xanthe", "Quill"}},
      {"one header word alone is no header", u"Nome;Telefono\nZanzottera;Bergamo", {}},
      {"numbers under a header", u"Nome;Cognome\n12;34\n;", {}},
  };
  // The controls bound a header's reach: only its own columns, only down to a blank line, only
  // when both name columns are named, and never over digits.
  for (const FieldCase& c : cases) EXPECT_EQ(names(c.text), c.expected) << c.what;
}

// The same header-led row through the engine gives the two names and the phone in text order. The
// header words themselves are not reported.
TEST(FieldNames, ThroughTheEngineOnlyWithNamesOn) {
  const std::u16string text = u"Cognome;Nome;Cellulare\nBianchi;Laura;349 123 4567";
  std::vector<std::string> found;
  for (const Detection& d : DetectionEngine(DetectionOptions{true, {}}).detect(text)) found.push_back(utf8(d.value));
  EXPECT_EQ(found, (std::vector<std::string>{"Bianchi", "Laura", "349 123 4567"}));
  // With names off, the phone may still be reported, but no detection may be a person name.
  for (const Detection& d : DetectionEngine(DetectionOptions{false, {}}).detect(text)) {
    EXPECT_NE(d.category, DetectionCategory::personName);
  }
}

}  // namespace
}  // namespace velquin

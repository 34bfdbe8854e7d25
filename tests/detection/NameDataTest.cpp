// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/NameData.h"

#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace velquin {
namespace {

// Checks the embedded name list two ways: as raw text, and through the parser and lookups built on
// it. The format test walks every line and requires comments only at the top, a kind letter G or S
// plus a space before each name, UTF-8 that survives a round trip, NFC form, no space inside a
// name, strict byte order and more than forty thousand entries. The lookup tests query
// NameData::shared() and a NameData built from a small text, to pin case handling and which lines
// count. The last test reads the attribution file beside the data and looks for each listed
// source.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> result;
  std::size_t start = 0;
  // The text is split on '\n' only, so a '\r' would stay at the end of its line. A trailing
  // newline gives no empty last line, because the loop stops once start reaches the size; a blank
  // line inside the text gives an empty view. Every view points into text and lives only as long
  // as it does.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    result.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

TEST(NameDataTest, EmbeddedFileIsWellFormedSortedNfcAndWithoutDuplicates) {
  const std::string_view text = NameData::embeddedText();
  ASSERT_FALSE(text.empty());
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  ASSERT_TRUE(U_SUCCESS(status));
  std::string previous;
  std::size_t entries = 0;
  for (const std::string_view line : lines(text)) {
    // Comment lines are allowed only before the first entry, and a count still at zero proves
    // that.
    if (line.starts_with("#")) {
      EXPECT_EQ(entries, 0u) << "comments only at the top";
      continue;
    }
    // Three bytes is the shortest valid entry: the kind letter, the space and at least one byte of
    // name.
    ASSERT_GE(line.size(), 3u) << line;
    ASSERT_TRUE((line[0] == 'G' || line[0] == 'S') && line[1] == ' ') << line;
    // ICU replaces ill-formed UTF-8 with U+FFFD while decoding, so converting back and comparing
    // with the raw bytes below catches any bad sequence.
    const icu::UnicodeString name =
        icu::UnicodeString::fromUTF8(icu::StringPiece(line.data() + 2, static_cast<int32_t>(line.size() - 2)));
    std::string roundTrip;
    name.toUTF8String(roundTrip);
    EXPECT_EQ(roundTrip, line.substr(2)) << "valid UTF-8: " << line;
    EXPECT_TRUE(nfc->isNormalized(name, status)) << line;
    EXPECT_EQ(name.indexOf(u' '), -1) << "one word per line: " << line;
    // Whole lines are compared, prefix included, so every G entry sorts before every S entry ('G'
    // is below 'S'). The same name may appear once as each kind, and strict less-than rejects
    // exact duplicates. The first line always passes, since previous starts empty.
    EXPECT_LT(previous, std::string(line)) << "sorted and unique: " << line;
    previous = line;
    ++entries;
  }
  EXPECT_GT(entries, 40000u);
}

TEST(NameDataTest, KnowsCommonNamesAndNotPlaces) {
  const NameData& names = NameData::shared();
  for (const std::u16string given : {u"Mario", u"Giulia", u"Luca", u"Chiara", u"Federica", u"Ginevra", u"John",
                                     u"MARIO", u"giulia", u"Nicol\u00F2", u"Nicolo"}) {
    EXPECT_TRUE(names.isGivenName(given)) << std::string(given.begin(), given.end());
  }
  // Both the typed apostrophe and U+2019 must find D'Amico, and the lower-case d'angelo must match
  // too.
  for (const std::u16string surname : {u"Rossi", u"Smith", u"Verdi", u"D'Amico", u"D\u2019Amico", u"d'angelo"}) {
    EXPECT_TRUE(names.isSurname(surname)) << std::string(surname.begin(), surname.end());
  }
  // Cities and short function words from several languages must not count as given names.
  for (const std::u16string place : {u"Roma", u"Boston", u"Milano", u"Napoli", u"Secondo", u"Radio", u"Via",
                                     u"In", u"Per", u"Con", u"On", u"To", u"My"}) {
    EXPECT_FALSE(names.isGivenName(place)) << std::string(place.begin(), place.end());
  }
  // isKnownName must be false as well, so Milano is found as neither kind.
  EXPECT_FALSE(names.isKnownName(u"Milano"));
  EXPECT_GT(names.givenNameCount(), 15000u);
  EXPECT_GT(names.surnameCount(), 25000u);
}

TEST(NameDataTest, ParsesOnlyWellFormedLines) {
  // Only G Anna, S Rossi and S Anna are valid here. X is no kind letter, GNoSpace lacks the space,
  // G followed by a space has an empty name, and the comment line is skipped.
  const NameData names("# comment\nG Anna\nS Rossi\nX Other\nGNoSpace\nG \nS Anna\n");
  EXPECT_TRUE(names.isGivenName(u"ANNA"));
  EXPECT_TRUE(names.isSurname(u"anna"));
  EXPECT_TRUE(names.isSurname(u"Rossi"));
  EXPECT_FALSE(names.isGivenName(u"Rossi"));
  EXPECT_FALSE(names.isKnownName(u"Other"));
  // One given name (Anna) and two surnames (Rossi and Anna): one word can sit in both lists.
  EXPECT_EQ(names.givenNameCount(), 1u);
  EXPECT_EQ(names.surnameCount(), 2u);
}

TEST(NameDataTest, AttributionNamesEverySourceWithVersionAndLicence) {
  // The path starts from the VELQUIN_FIXTURES macro and climbs two directories to reach the
  // library's data folder.
  std::ifstream file(VELQUIN_FIXTURES "/../../library/detection/data/names-attribution.txt");
  ASSERT_TRUE(file) << "names-attribution.txt is missing";
  std::stringstream buffer;
  buffer << file.rdbuf();
  const std::string attribution = buffer.str();
  // Each source must appear as an exact fragment of the form name | version | licence, with single
  // spaces around the bars.
  for (const char* source : {"python3-fake-factory | 0.9.3-2 | Expat", "php-faker | 1.20.0+dfsg-1 | Expat",
                             "ruby-faker | 2.21.0-1 | Expat", "rig | 1.11-1.1+b1 | GPL-2+"}) {
    EXPECT_NE(attribution.find(source), std::string::npos) << source;
  }
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "library/ocr/MisreadLines.h"
#include "library/ocr/ReadingSense.h"

namespace velquin {
namespace {

TEST(MisreadLines, LinesThatMayHoldAMisreadName) {
  struct NameCase {
    const char* line;
    bool doubtful;
  };
  // The table fixes which lines are passed on as possibly holding a misread name. Misread
  // spellings and a known name beside an unknown word are flagged, while names alone, identifiers,
  // plain sentences and the empty line are not.
  const NameCase cases[] = {
      {"Cliente: Jodo Conceicao", true},   // d for ã
      {"Referente Frangois Dupont", true},  // g for ç
      {"Contatto Angel Nufiez", true},      // fi for ñ
      {"Señor Pefa", true},                 // f for ñ
      {"François Dupont", false},
      {"Referente François Dupont", true},
      {"Cliente: João Conceição", false},
      {"Intestatario Mario Rossi", true},  // a known name beside a word the tables do not know
      {"Codice fiscale RSSMRA85T10A562S", false},
      {"Mario Rossi", false},
      {"Riunione di venerdi alle 10:30", false},
      {"Cliente Mario", false},  // a context word beside a name
      {"", false},
  };
  for (const NameCase& testCase : cases) {
    EXPECT_EQ(MisreadLines::mayHoldMisreadName(QString::fromUtf8(testCase.line)), testCase.doubtful) << testCase.line;
  }
}

TEST(MisreadLines, KnownNamesAndLostFirstLetters) {
  // Only capitalised words found in the name tables count: the correctly spelled names give 2, the
  // misread line gives 1 and lowercase names give none.
  EXPECT_EQ(MisreadLines::knownNames(QString::fromUtf8("Cliente: João Conceição")), 2);
  EXPECT_EQ(MisreadLines::knownNames(QStringLiteral("Cliente: Jodo Conceicao")), 1);
  EXPECT_EQ(MisreadLines::knownNames(QStringLiteral("mario rossi")), 0) << "only capitalised words count";

  struct LabelCase {
    const char* line;
    std::optional<QString> label;
  };
  // lostFirstLetter returns the whole label when a line starts with that label minus its first
  // letter. An intact label, a longer word such as BANCA and a lowercase word give nothing.
  const LabelCase cases[] = {
      {"MEI: 352099001761481", QStringLiteral("IMEI")},
      {"BAN IT60 X054 2811 1010 0000 0123 456", QStringLiteral("IBAN")},
      {"odice fiscale RSSMRA85T10A562S", QStringLiteral("Codice")},
      {"ntestatario Mario Rossi", QStringLiteral("Intestatario")},
      {"IMEI: 352099001761481", std::nullopt},
      {"BANCA POPOLARE", std::nullopt},  // a word that only starts like a cut label
      {"meis", std::nullopt},
  };
  for (const LabelCase& testCase : cases) {
    EXPECT_EQ(MisreadLines::lostFirstLetter(QString::fromUtf8(testCase.line)), testCase.label) << testCase.line;
  }
  // readsAlike accepts a misread line against its correct spelling, with diacritics and letter
  // swaps, but rejects an unrelated text and a line where one name changes.
  EXPECT_TRUE(MisreadLines::readsAlike(QStringLiteral("Referente Frangois Dupont"),
                                       QString::fromUtf8("Referente François Dupont")));
  EXPECT_TRUE(MisreadLines::readsAlike(QStringLiteral("Contatto Angel Nufiez"), QString::fromUtf8("Contatto Ángel Núñez")));
  EXPECT_FALSE(MisreadLines::readsAlike(QStringLiteral("E-mail: isabella_fontana@azienda. it"), QStringLiteral("Baal Een")))
      << "another text read in the line's place";
  EXPECT_FALSE(MisreadLines::readsAlike(QStringLiteral("Cliente Mario Rossi"), QStringLiteral("Cliente Giulia Rossi")));

  // The match must end where the word ends: IMEI followed by a colon counts, but IMEIS does not.
  EXPECT_TRUE(MisreadLines::startsWithLabel(QStringLiteral("IMEI: 35"), QStringLiteral("IMEI")));
  EXPECT_FALSE(MisreadLines::startsWithLabel(QStringLiteral("IMEIS"), QStringLiteral("IMEI")));
}

TEST(ReadingSense, TextReadTheRightWayUpMakesMoreSense) {
  struct SenseCase {
    const char* text;
    Sense sense;
  };
  // senseOf counts identifiers and known words; the same text read upside down yields fewer of
  // each, and the empty text yields none.
  const SenseCase cases[] = {
      {"IBAN DE89 3704 0044 0532 0130 00\nCodice fiscale BNCLRA90A41F205I", {2, 1}},
      {"00 O£€10 ZESO #rOO POLE 6830 NVAI\nISOTILPWOGWYUTINO 2TPISTI BITPOD", {0, 1}},
      {"Intestatario Mario Rossi", {0, 2}},
      {"", {0, 0}},
  };
  for (const SenseCase& testCase : cases) {
    const Sense sense = senseOf(QString::fromUtf8(testCase.text));
    EXPECT_EQ(sense.identifiers, testCase.sense.identifiers) << testCase.text;
    EXPECT_EQ(sense.knownWords, testCase.sense.knownWords) << testCase.text;
  }
  // Sense orders by identifiers first and uses known words only to break ties, so the comparison
  // favours the reading the right way up.
  EXPECT_LT((Sense{0, 9}), (Sense{1, 0})) << "an identifier outweighs any number of words";
  EXPECT_LT(senseOf(QStringLiteral("00 O£€10 ZESO #rOO POLE 6830 NVAI")),
            senseOf(QStringLiteral("IBAN DE89 3704 0044 0532 0130 00")));
}

}  // namespace
}  // namespace velquin

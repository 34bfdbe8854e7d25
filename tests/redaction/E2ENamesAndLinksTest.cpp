// SPDX-License-Identifier: GPL-3.0-or-later
// A ";" contact list with its given names and surnames in columns of their own
// and Italian and UK mobiles, and a Word letter whose text holds a curly-apostrophe surname and an address
// written inside a link, analysed and redacted through the harness: every value
// is found, with names on and the surname typed as a custom term with a straight
// apostrophe, and none is left in the copy.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <algorithm>
#include <QStringList>

#include "tests/redaction/E2EHarness.h"
#include "tests/redaction/E2EScratch.h"
#include "tests/support/E2ETestSupport.h"

namespace velquin {
namespace {

using namespace velquin::testing;

// The category and value of every finding, in order.
QStringList findings(const HarnessRun& analysis) {
  // Joins category and value with a space and keeps the harness's order, so comparing against
  // `expected` also checks the order.
  QStringList found;
  for (const QJsonValue& finding : analysis.json["findings"].toArray()) {
    found << finding["category"].toString() + " " + finding["value"].toString();
  }
  return found;
}

class E2ENamesAndLinks : public ::testing::Test {
 protected:
  ScratchFolders folders_;
};

TEST_F(E2ENamesAndLinks, EveryNameOfACognomeNomeCsvIsGoneFromTheCopy) {
  // The text starts with the UTF-8 byte-order mark and uses CRLF line ends. The header row and the
  // city column must come through untouched.
  const QString text = QString::fromUtf8(
      "\xEF\xBB\xBF"
      "Cognome;Nome;Cellulare;Citt\u00E0\r\n"
      "Bianchi;Laura;349 582 1734;Milano\r\n"
      "D'Amico;Ruggero;328 441 7092;Bari\r\n"
      "Zanzottera;Ludovica;340 229 8815;Como\r\n"
      "Hardy;Tom;07400 123456;London\r\n");
  const QString original = folders_.original("rubrica.csv");
  ASSERT_TRUE(writeWholeFile(original, text.toUtf8()));

  const HarnessRun analysis = analyzeFile(original, {"--names"});
  ASSERT_EQ(analysis.exitCode, 0) << analysis.describe().toStdString();
  // Findings are expected row by row, surname, given name, then phone. City values produce no
  // finding.
  const QStringList expected{
      "personName Bianchi",    "personName Laura",    "phone 349 582 1734", "personName D'Amico",
      "personName Ruggero",    "phone 328 441 7092",  "personName Zanzottera", "personName Ludovica",
      "phone 340 229 8815",    "personName Hardy",    "personName Tom",     "phone 07400 123456"};
  EXPECT_EQ(findings(analysis), expected);

  const HarnessRun run =
      redactInto(original, folders_.destination(), folders_.fallback(), folders_.tmp(), {"--names"});
  ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
  // All twelve findings, and only those, must be redacted.
  EXPECT_EQ(run.json["redactedCount"].toInt(), expected.size());
  const QString copy = QString::fromUtf8(readWholeFile(run.json["outputURL"].toString()));
  for (const QString& value : {"Bianchi", "Laura", "D'Amico", "Ruggero", "Zanzottera", "Ludovica", "Hardy", "Tom",
                               "349 582 1734", "328 441 7092", "340 229 8815", "07400 123456"}) {
    EXPECT_FALSE(copy.contains(value)) << value.toStdString() << " in " << copy.toStdString();
  }
  EXPECT_TRUE(copy.contains("Cognome;Nome;Cellulare;Citt\u00E0")) << "the header stays";
  EXPECT_TRUE(copy.contains(";Como")) << "the other fields stay";
  EXPECT_TRUE(copy.contains(";London")) << "the other fields stay";
}

TEST_F(E2ENamesAndLinks, ACurlyApostropheSurnameAndAnEncodedAddressAreGoneFromAWordCopy) {
  const QString script = QString(R"(
import sys, docx
d = docx.Document()
d.add_paragraph("Gentile Sig.ra D\u2019Amico,")
d.add_paragraph("per disdire: https://news.example.com/u?email=anna.berg%40example.com&id=7")
d.add_paragraph("Cerca https://www.example.com/search?q=Anna+Berg oppure scrivi a D\u2019Amico.")
d.save(sys.argv[1] + "/Disdetta.docx")
)");
  const CommandResult made = runCommand("/usr/bin/python3", {"-c", script, folders_.originals()});
  ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
  const QString original = folders_.original("Disdetta.docx");
  // The term is typed with a straight apostrophe but must still match the curly D’Amico in the
  // text.
  const QStringList options{"--term", "D'Amico", "--names"};

  const HarnessRun analysis = analyzeFile(original, options);
  ASSERT_EQ(analysis.exitCode, 0) << analysis.describe().toStdString();
  const QStringList found = findings(analysis);
  for (const QString& value : {QString("D\u2019Amico"), QString("anna.berg%40example.com"), QString("Anna+Berg")}) {
    // The category of each value is not fixed here, so a finding matches on its value suffix only.
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const QString& f) { return f.endsWith(" " + value); }))
        << value.toStdString() << " not in " << found.join(" | ").toStdString();
  }

  const HarnessRun run = redactInto(original, folders_.destination(), folders_.fallback(), folders_.tmp(), options);
  ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
  const QString copy = run.json["outputURL"].toString();
  // The search also covers "Amico" and the pieces of the encoded address, so a partly covered
  // value also fails.
  for (const QString& value : {QString("D\u2019Amico"), QString("Amico"), QString("anna.berg"), QString("%40example"),
                               QString("Anna+Berg")}) {
    // unzip -p streams every part of the .docx zip, and grep -cF counts lines containing the fixed
    // string. The copy and the value reach the script as $0 and $1, so they are never spliced into
    // its text. Only the printed count is checked, since grep exits non-zero when nothing matches.
    const CommandResult grep = runCommand("sh", {"-c", "unzip -p \"$0\" | grep -cF \"$1\"", copy, value});
    EXPECT_EQ(grep.out.trimmed(), "0") << value.toStdString();
  }
}

}  // namespace
}  // namespace velquin

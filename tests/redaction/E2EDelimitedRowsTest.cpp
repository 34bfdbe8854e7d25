// SPDX-License-Identifier: GPL-3.0-or-later
// A ";"-separated CSV export and a tab-separated file of contacts, each mobile
// written with one dot beside a postcode, a count or an amount, analysed and
// redacted through the harness: every phone is found and gone from the copy,
// and the other fields stay as they were.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QStringList>

#include "tests/redaction/E2EHarness.h"
#include "tests/redaction/E2EScratch.h"
#include "tests/support/E2ETestSupport.h"

namespace velquin {
namespace {

using namespace velquin::testing;

struct DelimitedFile {
  const char* name;
  QString text;
  const char* copyName;
};

const QStringList kPhones{"349.5821734", "328.4417092", "340.2298815", "338.5507214", "392.7713406"};

// The contacts with the fields joined by `delimiter`, under a header row.
QString contacts(const QString& delimiter) {
  const QList<QStringList> rows{
      {"Cognome", "Nome", "Cellulare", "CAP", "Città", "Importo"},
      {"Bianchi", "Laura", kPhones[0], "20121", "Milano", "12.90"},
      {"Verdi", "Paolo", kPhones[1], "00184", "Roma", "3"},
      {"Esposito", "Anna", kPhones[2], "80131", "Napoli", "18.75"},
      {"Ricci", "Elena", kPhones[3], "10121", "Torino", "2"},
      {"Ferri", "Luca", kPhones[4], "40121", "Bologna", "105.50"},
  };
  QString text;
  for (const QStringList& row : rows) text += row.join(delimiter) + "\r\n";
  return text;
}

class E2EDelimitedRows : public ::testing::Test {
 protected:
  ScratchFolders folders_;
};

TEST_F(E2EDelimitedRows, EveryPhoneOfASemicolonCsvAndATsvIsGoneFromTheCopy) {
  const DelimitedFile files[] = {
      {"clienti.csv", contacts(";"), "clienti_r.csv"},
      {"clienti.tsv", contacts("\t"), "clienti_r.tsv"},
  };
  for (const DelimitedFile& file : files) {
    SCOPED_TRACE(file.name);
    const QString original = folders_.original(file.name);
    const QByteArray bytes = file.text.toUtf8();
    ASSERT_TRUE(writeWholeFile(original, bytes));

    const HarnessRun analysis = analyzeFile(original);
    ASSERT_EQ(analysis.exitCode, 0) << analysis.describe().toStdString();
    EXPECT_EQ(analysis.json["kind"].toString(), "text");
    QStringList found;
    for (const QJsonValue& finding : analysis.json["findings"].toArray()) {
      EXPECT_EQ(finding["category"].toString(), "phone") << finding["value"].toString().toStdString();
      found << finding["value"].toString();
    }
    EXPECT_EQ(found, kPhones);

    const HarnessRun run = redactInto(original, folders_.destination(), folders_.fallback(), folders_.tmp());
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    const QString copy = run.json["outputURL"].toString();
    EXPECT_EQ(copy, folders_.destination() + "/" + file.copyName);
    EXPECT_EQ(run.json["redactedCount"].toInt(), kPhones.size());

    const QString text = QString::fromUtf8(readWholeFile(copy));
    for (const QString& phone : kPhones) {
      EXPECT_FALSE(text.contains(phone)) << phone.toStdString() << " in " << text.toStdString();
    }
    EXPECT_EQ(text.count("[PHONE]"), kPhones.size());
    QString expected = file.text;
    for (const QString& phone : kPhones) expected.replace(phone, "[PHONE]");
    EXPECT_EQ(text, expected) << "every other field stays as it was";
    EXPECT_EQ(readWholeFile(original), bytes) << "the original is untouched";
  }
}

}  // namespace
}  // namespace velquin

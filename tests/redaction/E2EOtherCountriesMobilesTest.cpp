// SPDX-License-Identifier: GPL-3.0-or-later
// A ";"-separated contact list as Excel saves it (UTF-8 with a byte-order mark,
// CRLF line ends) whose Cellulare column holds UK and German mobiles written the
// national way, analysed and redacted through the harness: every mobile is found
// under its column's header and gone from the copy, and the names stay.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QStringList>

#include "tests/redaction/E2EHarness.h"
#include "tests/redaction/E2EScratch.h"
#include "tests/support/E2ETestSupport.h"

namespace velquin {
namespace {

using namespace velquin::testing;

const QStringList kMobiles{"07400 123456", "07911 123456", "07812 345678",
                           "0151 23456789", "0176 12345678", "0170 1234567"};
const QStringList kAddresses{"tom.hardy@example.co.uk", "j.smith@example.co.uk", "a.jones@example.co.uk",
                             "anna.berg@example.de", "k.weber@example.de", "l.vogel@example.de"};
const QStringList kSurnames{"Hardy", "Smith", "Jones", "Berg", "Weber", "Vogel"};
const QStringList kGivenNames{"Tom", "Jane", "Alice", "Anna", "Klaus", "Lena"};

class E2EOtherCountriesMobiles : public ::testing::Test {
 protected:
  ScratchFolders folders_;
};

TEST_F(E2EOtherCountriesMobiles, EveryMobileOfAContactListWithAByteOrderMarkIsGoneFromTheCopy) {
  QString text = "Cognome;Nome;Cellulare;Email\r\n";
  for (qsizetype i = 0; i < kMobiles.size(); ++i) {
    text += QStringList{kSurnames[i], kGivenNames[i], kMobiles[i], kAddresses[i]}.join(';') + "\r\n";
  }
  const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
  const QString original = folders_.original("contatti.csv");
  ASSERT_TRUE(writeWholeFile(original, bytes));

  const HarnessRun analysis = analyzeFile(original);
  ASSERT_EQ(analysis.exitCode, 0) << analysis.describe().toStdString();
  QStringList phones;
  QStringList addresses;
  for (const QJsonValue& finding : analysis.json["findings"].toArray()) {
    (finding["category"].toString() == "phone" ? phones : addresses) << finding["value"].toString();
  }
  EXPECT_EQ(phones, kMobiles);
  EXPECT_EQ(addresses, kAddresses);

  const HarnessRun run = redactInto(original, folders_.destination(), folders_.fallback(), folders_.tmp());
  ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
  const QString copy = QString::fromUtf8(readWholeFile(run.json["outputURL"].toString()));
  for (const QString& mobile : kMobiles) {
    EXPECT_FALSE(copy.contains(mobile)) << mobile.toStdString() << " in " << copy.toStdString();
  }
  EXPECT_EQ(copy.count("[PHONE]"), kMobiles.size());
  for (const QString& surname : kSurnames) EXPECT_TRUE(copy.contains(surname)) << surname.toStdString();
  EXPECT_EQ(readWholeFile(original), bytes) << "the original is untouched";
}

}  // namespace
}  // namespace velquin

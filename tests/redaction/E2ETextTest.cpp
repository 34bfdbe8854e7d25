// SPDX-License-Identifier: GPL-3.0-or-later
// Text files of every text kind, analysed and redacted through the harness.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QStringDecoder>

#include "tests/redaction/E2EHarness.h"
#include "tests/redaction/E2EScratch.h"
#include "tests/support/E2ETestSupport.h"

namespace velquin {
namespace {

using namespace velquin::testing;

// One input for the loop below: the name the original is written under, its exact bytes, and the
// file name the copy must get in the destination folder.
struct TextFileCase {
  const char* file;
  QByteArray bytes;
  const char* copyName;
};

// toLatin1 gives one byte per character, so the à of "città" is a byte that is not valid UTF-8,
// and the copy must still come out as valid UTF-8.
QByteArray latin1(const QString& text) { return text.toLatin1(); }

// Puts FF FE before the string's UTF-16 code units, copied as raw bytes at two bytes per unit; the
// units keep the host's byte order, so these bytes match the FF FE mark only on a little-endian
// machine.
QByteArray utf16WithMark(const QString& text) {
  QByteArray bytes("\xFF\xFE");
  bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  return bytes;
}

// Every harness run below that needs the planted term gets termOption_; the expected customTerm
// category and the [REDACTED] placeholder come from that term.
class E2EText : public ::testing::Test {
 protected:
  ScratchFolders folders_;
  const QStringList termOption_{"--term", kPlantedTerm};
};

// Each case is one text kind holding the same planted IBAN, e-mail, phone and term, so each must
// give the same four categories and placeholders.
TEST_F(E2EText, PlaceholdersReplaceEveryPlantedValue) {
  // Lines end in CRLF, and the trailing "\r\n" makes the last line end the same way.
  const QString lines = plantedLines().join("\r\n") + "\r\n";
  // For ".env" the expected copy name is "env_r.env"; for every other case it is the name's stem,
  // then "_r", then the extension.
  const TextFileCase cases[] = {
      {"notes.txt", lines.toUtf8(), "notes_r.txt"},
      {"conti.csv",
       latin1(QStringLiteral(u"nome;iban;città\r\nProgetto Falco;") + kPlantedIban +
              ";Milano\r\n" + kPlantedEmail + ";" + kPlantedPhone + ";\r\n"),
       "conti_r.csv"},
      {"contact.json",
       ("{\"project\": \"Progetto Falco\", \"iban\": \"" + kPlantedIban + "\", \"mail\": \"" +
        kPlantedEmail + "\", \"phone\": \"" + kPlantedPhone + "\"}\n")
           .toUtf8(),
       "contact_r.json"},
      {".env",
       ("PROJECT=Progetto Falco\nIBAN=" + kPlantedIban + "\nMAIL=" + kPlantedEmail +
        "\nPHONE=\"" + kPlantedPhone + "\"\n")
           .toUtf8(),
       "env_r.env"},
      {"utf16.txt", utf16WithMark(lines), "utf16_r.txt"},
  };
  for (const TextFileCase& c : cases) {
    // All cases share one test, so the trace tags every failure with the file it came from.
    SCOPED_TRACE(c.file);
    const QString original = folders_.original(c.file);
    // An ASSERT in the loop ends the whole test, and later cases do not run.
    ASSERT_TRUE(writeWholeFile(original, c.bytes));

    // The analysis runs first so that its count of findings can be checked against redactedCount
    // below.
    const HarnessRun analysis = analyzeFile(original, termOption_);
    ASSERT_EQ(analysis.exitCode, 0) << analysis.describe().toStdString();
    EXPECT_EQ(analysis.json["kind"].toString(), "text");
    const QJsonArray findings = analysis.json["findings"].toArray();
    QSet<QString> categories;
    for (const QJsonValue& finding : findings) {
      categories.insert(finding["category"].toString());
      EXPECT_TRUE(finding["boxes"].toArray().isEmpty());
    }
    // Comparing sets needs each category at least once and no other category; repeated findings of
    // one category collapse.
    EXPECT_EQ(categories, (QSet<QString>{"iban", "email", "phone", "customTerm"}));

    const HarnessRun run = redactInto(original, folders_.destination(), folders_.fallback(),
                                      folders_.tmp(), termOption_);
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    const QString copy = run.json["outputURL"].toString();
    EXPECT_EQ(copy, folders_.destination() + "/" + c.copyName);
    // No --choose option is passed, and the count must equal the analysis's finding count, so
    // every finding is redacted.
    EXPECT_EQ(run.json["redactedCount"].toInt(), findings.size());
    EXPECT_FALSE(run.json["savedInFallback"].toBool());

    const QByteArray bytes = readWholeFile(copy);
    // No UTF-8 mark is allowed, even when the input was UTF-16 and had its own mark.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
    // A stateless decoder takes the whole copy in one call, and hasError then reports any invalid
    // byte sequence in it, such as a leftover Latin-1 byte.
    QStringDecoder strict(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = strict.decode(bytes);
    EXPECT_FALSE(strict.hasError()) << "valid UTF-8";
    for (const char* placeholder : {"[IBAN]", "[EMAIL]", "[PHONE]", "[REDACTED]"}) {
      EXPECT_TRUE(text.contains(placeholder)) << placeholder << " in " << text.toStdString();
    }
    for (const QString& value : plantedValues()) {
      // With -F the value is matched literally, not as a pattern, and -c prints the number of
      // matching lines, so "0" means no line of the copy holds it.
      const CommandResult grep = runCommand("grep", {"-c", "-F", value, copy});
      EXPECT_EQ(grep.out.trimmed(), "0") << value.toStdString();
    }
    EXPECT_EQ(readWholeFile(original), c.bytes) << "the original is untouched";
    EXPECT_TRUE(workFolderLeftoversIn(folders_.tmp()).isEmpty());
  }
}

// With "--choose none" nothing is redacted, yet the copy is still the decoded text written as
// UTF-8.
TEST_F(E2EText, NoFindingsChosenGivesTheTextReEncodedAsUtf8) {
  const QString text = QStringLiteral(u"Città: Progetto Falco\r\nIBAN ") + kPlantedIban + "\r\n";
  for (const auto& [name, bytes] :
       {std::pair{"latin1.txt", latin1(text)}, std::pair{"mark.txt", utf16WithMark(text)},
        std::pair{"plain.txt", text.toUtf8()}}) {
    const QString original = folders_.original(name);
    ASSERT_TRUE(writeWholeFile(original, bytes));
    const HarnessRun run = redactInto(original, folders_.destination(), folders_.fallback(),
                                      folders_.tmp(), termOption_ + QStringList{"--choose", "none"});
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    EXPECT_EQ(run.json["redactedCount"].toInt(), 0);
    // Comparing exact bytes also checks that CRLF endings stay, that no mark is added, and that
    // the Latin-1 à becomes its two-byte UTF-8 form.
    EXPECT_EQ(readWholeFile(run.json["outputURL"].toString()), text.toUtf8()) << name;
  }
}

TEST_F(E2EText, EmptyAndUnsupportedFiles) {
  const QString empty = folders_.original("empty.txt");
  ASSERT_TRUE(writeWholeFile(empty, {}));
  const HarnessRun analysis = analyzeFile(empty);
  ASSERT_EQ(analysis.exitCode, 0) << analysis.describe().toStdString();
  // Zero bytes still give one page, with empty text.
  ASSERT_EQ(analysis.json["pages"].toArray().size(), 1);
  EXPECT_EQ(analysis.json["pages"][0]["text"].toString(), "");
  EXPECT_TRUE(analysis.json["findings"].toArray().isEmpty());

  // x.qqq is never written, and the expected error is unsupportedType with exit code 2 rather than
  // an error about a missing file.
  const HarnessRun missing = analyzeFile(folders_.original("x.qqq"));
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.error(), "unsupportedType");
  EXPECT_EQ(missing.json["message"].toString(), "Not supported yet");
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs on which the word-processing readers once lost characters: a text node that
// begins with U+FEFF (ZERO WIDTH NO-BREAK SPACE) keeps it, and the docx copy of the
// text reads back to the same text.
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "library/office/DocxReader.h"
#include "library/office/DocxWriter.h"
#include "library/office/RichText.h"
#include "library/office/WordDocument.h"
#include "library/office/ZipArchive.h"

namespace velquin {
namespace {

const std::filesystem::path kRegressions = std::filesystem::path(VELQUIN_FIXTURES) / "regressions";

TEST(FuzzWordRegression, TextNodeStartingWithZeroWidthNoBreakSpaceKeepsIt) {
  const std::pair<const char*, const char*> files[] = {
      {"docx-text-node-starting-with-feff.docx",
       "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"odt-text-node-starting-with-feff.odt", "application/vnd.oasis.opendocument.text"},
  };
  for (const auto& [name, type] : files) {
    const RichText text = loadWordDocument(kRegressions / name, QString::fromLatin1(type));
    EXPECT_TRUE(text.text().contains(QChar(0xFEFF))) << name;

    const QByteArray copy = docxData(text);
    const RichText reread = readDocx(ZipArchive(std::vector<std::uint8_t>(copy.begin(), copy.end())));
    QString expected = text.text();
    expected.remove(QChar(0xFFFC));
    EXPECT_EQ(reread.text(), expected) << name;
  }
}

}  // namespace
}  // namespace velquin

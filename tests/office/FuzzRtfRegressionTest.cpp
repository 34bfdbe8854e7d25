// SPDX-License-Identifier: GPL-3.0-or-later
// RTF inputs on which the reader once broke its contract: attachment runs cover
// exactly the U+FFFC of each picture, and the picture count refuses exactly what the
// reader refuses.
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "library/office/RichText.h"
#include "library/office/RtfReader.h"

namespace velquin {
namespace {

std::string regression(const char* name) {
  QFile file(QString::fromStdString((std::filesystem::path(VELQUIN_FIXTURES) / "regressions" / name).string()));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll().toStdString();
}

TEST(FuzzRtfRegression, PictureAtTheEndKeepsItsAttachmentToItself) {
  const RichText text = readRtf(regression("rtf-picture-last.rtf"));
  ASSERT_FALSE(text.attachmentRanges().empty());
  for (const RichTextRange& range : text.attachmentRanges()) {
    for (qsizetype at = range.start; at < range.start + range.length; ++at) {
      EXPECT_EQ(text.text().at(at), QChar(0xFFFC)) << at;
    }
  }
  EXPECT_TRUE(text.text().endsWith(QChar(u'\n')));
}

TEST(FuzzRtfRegression, PictureCountStopsWhereTheDocumentEnds) {
  const std::string bytes = regression("rtf-bad-escape-after-end.rtf");
  EXPECT_NO_THROW(readRtf(bytes));
  EXPECT_NO_THROW(countRtfPictures(bytes));
}

}  // namespace
}  // namespace velquin

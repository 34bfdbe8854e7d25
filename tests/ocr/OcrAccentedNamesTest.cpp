// SPDX-License-Identifier: GPL-3.0-or-later
// Names with letters Italian and English lack, in 15-pixel screen text: the first
// languages read them with confidence as look-alikes ("Jodo", "Frangois"), and
// the line is read again in the languages that have those letters, so that with
// names on each name is found whole and located.
#include <gtest/gtest.h>

#include "library/detection/DetectionEngine.h"
#include "library/detection/TextFolding.h"
#include "library/ocr/TextRecognizer.h"
#include "tests/support/ImageTestTools.h"

namespace velquin {
namespace {

TEST(OcrAccentedNames, NamesInSmallTextAreFoundWithTheirLetters) {
  const QStringList names{QString::fromUtf8("João Conceição"), QString::fromUtf8("François Dupont")};
  const QStringList lines{QString::fromUtf8("Cliente: ") + names[0], QStringLiteral("Referente ") + names[1],
                          QStringLiteral("Intestatario Mario Rossi")};
  DetectionOptions options;
  options.detectNames = true;
  const DetectionEngine engine(options);
  const auto detect = [&](std::u16string_view text, TextOrigin origin, const ReadAgainstShape& readAgainstShape) {
    return engine.detect(text, origin, {}, readAgainstShape);
  };
  for (const char* family : {"DejaVu Sans", "Nimbus Sans", "DejaVu Serif"}) {
    SCOPED_TRACE(family);
    QImage image(520, 160, QImage::Format_RGB32);
    image.fill(Qt::white);
    std::vector<std::pair<QPoint, QString>> drawn;
    for (int line = 0; line < lines.size(); ++line) drawn.emplace_back(QPoint(20, 40 + 40 * line), lines[line]);
    testing::drawLines(image, QString::fromLatin1(family), 15, drawn);
    const TextRecognizer::Recognition recognition = TextRecognizer::recognize(image, detect);
    for (const QString& name : names) {
      bool found = false;
      for (const LocatedDetection& located : recognition.located) {
        found |= located.detection.category == DetectionCategory::personName && !located.boxes.empty() &&
                 foldedKey(located.detection.value) == foldedKey(name.toStdU16String());
      }
      EXPECT_TRUE(found) << name.toStdString() << " in " << recognition.text.toStdString();
    }
  }
}

}  // namespace
}  // namespace velquin

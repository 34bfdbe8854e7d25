// SPDX-License-Identifier: GPL-3.0-or-later
// Identifiers drawn as small screen text (11 to 15 pixels) whose look-alike
// characters the engine used to misread, or still misreads and the detection
// engine repairs (an Italian IBAN's check letter O or I read as 0 or 1), read by
// the real engine and found by the real detection engine, value for value.
#include <QFontMetrics>

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "library/detection/Checksum.h"
#include "library/detection/DetectionEngine.h"
#include "library/ocr/TextRecognizer.h"
#include "tests/support/ImageTestTools.h"

namespace velquin {
namespace {

struct ScreenLine {
  QString font;
  int pixelSize;
  bool dark;
  QString label;
  QString value;
};

// One row of a settings-style screen: a grey label, then the value.
QImage drawRow(const ScreenLine& line) {
  testing::ensureGuiApplication();
  QFont font(line.font);
  font.setPixelSize(line.pixelSize);
  const QFontMetrics metrics(font);
  const QColor background = line.dark ? QColor(32, 33, 36) : QColor(255, 255, 255);
  const QColor label = line.dark ? QColor(154, 160, 166) : QColor(95, 99, 104);
  const QColor text = line.dark ? QColor(232, 234, 237) : QColor(32, 33, 36);
  const int valueLeft = 12 + metrics.horizontalAdvance(line.label) + line.pixelSize;
  QImage image(valueLeft + metrics.horizontalAdvance(line.value) + 24, 3 * line.pixelSize, QImage::Format_RGB32);
  image.fill(background);
  QPainter painter(&image);
  painter.setFont(font);
  const int baseline = line.pixelSize + metrics.ascent() / 2;
  painter.setPen(label);
  painter.drawText(QPoint(12, baseline), line.label);
  painter.setPen(text);
  painter.drawText(QPoint(valueLeft, baseline), line.value);
  return image;
}

// Where drawRow() puts the value, in pixels.
QRect valueRect(const ScreenLine& line) {
  QFont font(line.font);
  font.setPixelSize(line.pixelSize);
  const QFontMetrics metrics(font);
  const int valueLeft = 12 + metrics.horizontalAdvance(line.label) + line.pixelSize;
  const int baseline = line.pixelSize + metrics.ascent() / 2;
  return QRect(valueLeft, baseline - metrics.ascent(), metrics.horizontalAdvance(line.value), metrics.height());
}

QString withoutSpaces(QString text) { return text.remove(u' '); }

TEST(OcrMisreading, LookAlikeCharactersOfSmallScreenTextAreReadExactly) {
  struct MisreadingCase {
    const char* name;
    ScreenLine line;
    DetectionCategory category;
  };
  const MisreadingCase cases[] = {
      {"S read as 5 in a plain IBAN's letter position",
       {"DejaVu Sans", 11, false, "Conto:", "IT42S4888515904584744529078"}, DetectionCategory::iban},
      {"S read as 5 in a grouped IBAN's letter position",
       {"DejaVu Sans", 11, true, "IBAN:", "IT52 S454 7485 5456 5275 5828 235"}, DetectionCategory::iban},
      {"I read as 1 at an IBAN's start and in its letter position",
       {"C059", 12, false, "Conto:", "IT78I7037424479789102448594"}, DetectionCategory::iban},
      {"l read as 1 or dropped in an e-mail address",
       {"Nimbus Sans", 11, false, "E-mail:", "camilla.villa@azienda.it"}, DetectionCategory::email},
      {"O and 0 taken for each other: a tax code's final Q", {"Nimbus Sans", 12, false, "Codice fiscale:", "JYQTRO20T23E444Q"},
       DetectionCategory::taxCode},
      {"O and 0 taken for each other: 07 in a tax code", {"Nimbus Sans", 12, false, "Codice fiscale:", "MVVVGY07T15C776E"},
       DetectionCategory::taxCode},
      {"a tax code with I among its letters, ending in Q", {"DejaVu Sans", 11, true, "Codice fiscale:", "RNNSBI26S02D009Q"},
       DetectionCategory::taxCode},
      {"a tax code with I among its letters, 33 after it", {"Nimbus Sans", 11, false, "Codice fiscale:", "FNVLMI33E27D488U"},
       DetectionCategory::taxCode},
      {"J read as a bracket at the end of an access key",
       {"DejaVu Sans", 15, false, "Chiave API:", "AKIAQPEGKMSW3U2V73HJ"}, DetectionCategory::secret},
      {"0 read as a sign in a monospaced tax code",
       {"Noto Sans Mono", 12, false, "Codice fiscale:", "KRSIOM02T71Z470Y"}, DetectionCategory::taxCode},
      {"0 read as O among a tax code's digits",
       {"DejaVu Sans", 12, false, "Codice fiscale:", "LNRXDB08S04G584S"}, DetectionCategory::taxCode},
      {"an IBAN's check letter O, which the engine reads as 0",
       {"DejaVu Sans", 12, false, "IBAN:", "IT25 O030 6909 6061 0000 0012 345"}, DetectionCategory::iban},
      {"an IBAN's check letter I, which the engine reads as 1",
       {"DejaVu Sans", 11, true, "IBAN:", "IT98 I030 6909 6061 0000 0012 345"}, DetectionCategory::iban},
      {"a tax code's check letter I (read as 1 in other surroundings)",
       {"Nimbus Sans", 11, false, "Codice fiscale:", "BNCLRA90A41F205I"}, DetectionCategory::taxCode},
  };
  const DetectionEngine engine;
  const auto detect = [&](std::u16string_view text, TextOrigin origin, const ReadAgainstShape& readAgainstShape) {
    return engine.detect(text, origin, {}, readAgainstShape);
  };
  for (const MisreadingCase& testCase : cases) {
    const TextRecognizer::Recognition recognition = TextRecognizer::recognize(drawRow(testCase.line), detect);
    bool found = false;
    for (const LocatedDetection& located : recognition.located) {
      const QString value = QString::fromStdU16String(located.detection.value);
      found |= located.detection.category == testCase.category &&
               withoutSpaces(value) == withoutSpaces(testCase.line.value) && !located.boxes.empty();
    }
    EXPECT_TRUE(found) << testCase.name << ": read " << recognition.text.toStdString();
  }
}

// `code` with `count` of its characters that stand in `letters` or `digits`
// turned into their look-alikes of the other class (the letter at an index of
// `letters` and the digit at the same index of `digits`), picked at random.
QString lookAlikeSwaps(QString code, const QString& letters, const QString& digits, int count, std::mt19937& random) {
  std::vector<qsizetype> swappable;
  for (qsizetype k = 0; k < code.size(); ++k) {
    if (letters.contains(code[k]) || digits.contains(code[k])) swappable.push_back(k);
  }
  std::shuffle(swappable.begin(), swappable.end(), random);
  for (std::size_t k = 0; k < static_cast<std::size_t>(count) && k < swappable.size(); ++k) {
    const QChar c = code[swappable[k]];
    code[swappable[k]] = letters.contains(c) ? digits[letters.indexOf(c)] : letters[digits.indexOf(c)];
  }
  return code;
}

// Look-alikes of the other class (G and 6, B and 8, Z and 2), as product keys
// and licence codes of mixed letters and digits often hold them.
QString gbzSwaps(const QString& code, int count, std::mt19937& random) {
  return lookAlikeSwaps(code, QStringLiteral("GBZ"), QStringLiteral("682"), count, random);
}

QString withCheckCharacter(const QString& firstFifteen) {
  return firstFifteen + QChar(*Checksum::taxCodeCheckCharacter(firstFifteen.toStdU16String()));
}

// The tax codes the recognition of `line` reports.
std::vector<QString> taxCodesRead(const ScreenLine& line, const DetectionEngine& engine, QString& read) {
  const auto detect = [&](std::u16string_view text, TextOrigin origin, const ReadAgainstShape& readAgainstShape) {
    return engine.detect(text, origin, {}, readAgainstShape);
  };
  const TextRecognizer::Recognition recognition = TextRecognizer::recognize(drawRow(line), detect);
  read = recognition.text;
  std::vector<QString> codes;
  for (const LocatedDetection& located : recognition.located) {
    if (located.detection.category == DetectionCategory::taxCode) {
      codes.push_back(QString::fromStdU16String(located.detection.value));
    }
  }
  return codes;
}

// The repair of a tax code turns at most two characters between letter and
// digit, counted on the reading: a product key three such changes away from a
// tax code, read as it was drawn, gives no tax code.
TEST(OcrMisreading, AProductKeyThreeSwapsFromATaxCodeGivesNone) {
  const char* const fonts[] = {"DejaVu Sans", "DejaVu Sans Mono", "Noto Mono"};
  const DetectionEngine engine;
  std::mt19937 random(52);
  for (const QString firstFifteen : {"DPNUEG87A23T581", "GBZMRA82B62Z628", "BZGLRA86M28B266", "ZGBFNC68C26G286",
                                     "MRTGZB66H22B822", "BGZRSS88T62G286"}) {
    const QString taxCode = withCheckCharacter(firstFifteen);
    ASSERT_FALSE(engine.detect(taxCode.toStdU16String()).empty()) << taxCode.toStdString() << " is a tax code";
    for (int size : {11, 13, 16}) {
      const QString key = gbzSwaps(taxCode, 3, random);
      QString read;
      for (const QString& code : taxCodesRead({fonts[random() % 3], size, false, "Product key", key}, engine, read)) {
        ADD_FAILURE() << key.toStdString() << " read " << read.toStdString() << " gives " << code.toStdString();
      }
    }
  }
}

// The engine reads an O drawn among digits as 0 (and a 0 among letters as O) by
// their surroundings, without a doubt; the ink of proportional type still tells
// them apart (RoundShapes). A product key whose three changes from a tax code
// include such a pair gives no tax code, while a tax code drawn with one or two
// changes, one of them such a pair, is still found, however the engine reads it.
TEST(OcrMisreading, AnOForAZeroCountsAmongTheChangesOfATaxCode) {
  struct Drawing {
    const char* font;
    int pixelSize;
    QString drawn;
    QString taxCode;
  };
  const Drawing keys[] = {
      {"Nimbus Sans", 16, "G8ZMRA80B0ZZ6O8M", "GBZMRA80B02Z608M"},
      {"Nimbus Sans", 16, "BZ6LRAB6M2OB206W", "BZGLRA86M20B206W"},
      {"DejaVu Sans", 11, "BG2RSS08T0ZG2O6A", "BGZRSS08T02G206A"},
      {"DejaVu Sans", 13, "6BZMRA8OB02Z60BM", "GBZMRA80B02Z608M"},
      {"Nimbus Sans", 13, "G0RBZA68M22828GI", "GORBZA68M22B286I"},
  };
  const Drawing taxCodes[] = {
      {"Nimbus Sans", 11, "GBZMRA808O2Z608M", "GBZMRA80B02Z608M"},
      {"DejaVu Sans", 11, "B02GRA82B62Z628O", "BOZGRA82B62Z628O"},
      {"DejaVu Sans", 13, "GBZMRA8OB02Z608M", "GBZMRA80B02Z608M"},
      {"Nimbus Sans", 16, "BZGLRA86M2OB206W", "BZGLRA86M20B206W"},
      {"DejaVu Sans", 16, "6BZMRA8OB02Z608M", "GBZMRA80B02Z608M"},
  };
  const DetectionEngine engine;
  for (const Drawing& key : keys) {
    ASSERT_FALSE(engine.detect(key.taxCode.toStdU16String()).empty()) << key.taxCode.toStdString();
    QString read;
    for (const QString& code : taxCodesRead({key.font, key.pixelSize, false, "Product key", key.drawn}, engine, read)) {
      ADD_FAILURE() << key.drawn.toStdString() << " in " << key.font << " read " << read.toStdString() << " gives "
                    << code.toStdString();
    }
  }
  for (const Drawing& drawing : taxCodes) {
    ASSERT_FALSE(engine.detect(drawing.taxCode.toStdU16String()).empty()) << drawing.taxCode.toStdString();
    QString read;
    const std::vector<QString> codes =
        taxCodesRead({drawing.font, drawing.pixelSize, false, "Codice fiscale:", drawing.drawn}, engine, read);
    EXPECT_NE(std::find(codes.begin(), codes.end(), drawing.taxCode), codes.end())
        << drawing.drawn.toStdString() << " in " << drawing.font << " read " << read.toStdString();
  }
}

// A photo of a screen form in a monospaced font, whose account line the engine
// doubts: read again in the other languages, its "IT" becomes "17", more
// confidently than the first reading did.
TEST(OcrMisreading, DoubtfulLinesKeepTheDigitsOfTheirIdentifiers) {
  testing::ensureGuiApplication();
  const QImage photo(QStringLiteral(VELQUIN_FIXTURES "/ocr/monospaced-16px-photo.jpg"));
  ASSERT_FALSE(photo.isNull());
  const QString text = TextRecognizer::recognize(photo, testing::fixedStringFinder("-")).text;
  for (const QString value : {"IT12Q7688763643647577214691", "70878320764", "352457969451422"}) {
    EXPECT_TRUE(text.contains(value)) << value.toStdString() << " not in " << text.toStdString();
  }
}

// The engine doubts these lines in the page reading (least word confidence
// below OcrEngine::kDoubtfulConfidence) and reads them again on their own; the
// boxes of the value must still lie on the value as drawn, whichever reading
// wins.
TEST(OcrMisreading, BoxesOfDoubtfulLinesReadAgainStayOnTheirValue) {
  const ScreenLine lines[] = {
      {"Nimbus Sans", 12, false, "Codice fiscale:", "JYQTRO20T23E444Q"},
      {"DejaVu Sans", 11, false, "Conto:", "IT42S4888515904584744529078"},
      {"C059", 12, false, "Conto:", "IT78I7037424479789102448594"},
  };
  const DetectionEngine engine;
  const auto detect = [&](std::u16string_view text, TextOrigin origin, const ReadAgainstShape& readAgainstShape) {
    return engine.detect(text, origin, {}, readAgainstShape);
  };
  for (const ScreenLine& line : lines) {
    const QImage image = drawRow(line);
    const QRect drawn = valueRect(line);
    const TextRecognizer::Recognition recognition = TextRecognizer::recognize(image, detect);
    bool found = false;
    for (const LocatedDetection& located : recognition.located) {
      if (withoutSpaces(QString::fromStdU16String(located.detection.value)) != line.value) continue;
      found = true;
      ASSERT_FALSE(located.boxes.empty()) << line.value.toStdString();
      QRectF united;
      for (const NormalizedRect& box : located.boxes) {
        united |= QRectF(box.x * image.width(), box.y * image.height(), box.width * image.width(),
                         box.height * image.height());
      }
      EXPECT_TRUE(QRectF(drawn).adjusted(-2, -2, 2, 2).contains(united)) << line.value.toStdString();
      EXPECT_GE(united.width(), 0.95 * drawn.width()) << line.value.toStdString();
    }
    EXPECT_TRUE(found) << line.value.toStdString() << ": read " << recognition.text.toStdString();
  }
}

}  // namespace
}  // namespace velquin

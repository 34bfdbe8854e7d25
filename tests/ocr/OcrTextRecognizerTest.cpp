// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

#include "library/images/ImageLoader.h"
#include "library/ocr/EngineImage.h"
#include "library/ocr/OcrEngine.h"
#include "library/ocr/OcrEnginePool.h"
#include "library/ocr/TextRecognizer.h"
#include "tests/support/ImageTestTools.h"

namespace velquin {
namespace {

using testing::fixedStringFinder;

using TextRecognizer::Recognition;

const QString kIban = QStringLiteral("IT60 X054 2811 1010 0000 0123 456");

NormalizedRect rect(double x, double y, double width, double height) { return {x, y, width, height}; }

// A piece whose symbols are one per UTF-16 unit (spaces excepted), laid out from
// `box` left to right.
OCRPiece piece(const QString& text, NormalizedRect box) {
  OCRPiece result{text, box, {}, {}};
  const double step = box.width / std::max<qsizetype>(text.size(), 1);
  for (qsizetype index = 0; index < text.size(); ++index) {
    if (text[index] == u' ') continue;
    result.symbols.push_back({{index, index + 1}, rect(box.x + step * index, box.y, step, box.height)});
  }
  return result;
}

TEST(OcrTextRecognizer, GroupIntoLinesTable) {
  struct GroupCase {
    const char* name;
    std::vector<NormalizedRect> boxes;
    std::vector<std::vector<std::size_t>> lines;
  };
  const GroupCase cases[] = {
      {"no boxes", {}, {}},
      {"two pieces on one line, right one first", {rect(0.6, 0.10, 0.2, 0.05), rect(0.1, 0.11, 0.2, 0.05)}, {{1, 0}}},
      {"overlap of exactly half joins", {rect(0.1, 0.10, 0.2, 0.04), rect(0.5, 0.12, 0.2, 0.04)}, {{0, 1}}},
      {"overlap below half starts a new line", {rect(0.1, 0.10, 0.2, 0.04), rect(0.5, 0.1201, 0.2, 0.04)}, {{0}, {1}}},
      {"overlapping by less than half starts a new line", {rect(0.1, 0.10, 0.2, 0.10), rect(0.5, 0.16, 0.2, 0.10)},
       {{0}, {1}}},
      {"a line keeps its top and grows its bottom",
       {rect(0.1, 0.0 / 128, 0.1, 8.0 / 128), rect(0.3, 4.0 / 128, 0.1, 8.0 / 128), rect(0.5, 8.0 / 128, 0.1, 8.0 / 128),
        rect(0.7, 12.0 / 128, 0.1, 8.0 / 128), rect(0.2, 18.0 / 128, 0.1, 8.0 / 128)},
       {{0, 1, 2, 3}, {4}}},
      {"equal tops keep the recogniser's order, then sorted by x",
       {rect(0.5, 0.3, 0.1, 0.05), rect(0.5, 0.3, 0.1, 0.05), rect(0.1, 0.3, 0.1, 0.05)},
       {{2, 0, 1}}},
      {"zero height never joins", {rect(0.1, 0.1, 0.2, 0.0), rect(0.4, 0.1, 0.2, 0.0)}, {{0}, {1}}},
      {"lines top to bottom", {rect(0.1, 0.5, 0.2, 0.05), rect(0.1, 0.1, 0.2, 0.05)}, {{1}, {0}}},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(TextRecognizer::groupIntoLines(testCase.boxes), testCase.lines) << testCase.name;
  }
}

TEST(OcrTextRecognizer, AssemblyAndBoxesTable) {
  const OCRPiece left = piece("IBAN IT60", rect(0.1, 0.1, 0.36, 0.05));
  const OCRPiece right = piece("X054 2811", rect(0.6, 0.1, 0.36, 0.05));
  const OCRPiece below = piece("1010 end", rect(0.1, 0.3, 0.32, 0.05));
  const std::vector<std::vector<OCRPiece>> lines{{left, right}, {below}};
  EXPECT_EQ(TextRecognizer::assemble(lines, fixedStringFinder("x")).text, "IBAN IT60\tX054 2811\n1010 end");

  struct BoxCase {
    const char* name;
    QString needle;
    std::vector<NormalizedRect> boxes;
  };
  const BoxCase cases[] = {
      {"inside one piece", "IT60", {rect(0.1 + 0.04 * 5, 0.1, 0.04 * 4, 0.05)}},
      {"across the tab: one box per piece", "IT60\tX054",
       {rect(0.1 + 0.04 * 5, 0.1, 0.04 * 4, 0.05), rect(0.6, 0.1, 0.04 * 4, 0.05)}},
      {"across the newline", "2811\n1010", {rect(0.6 + 0.04 * 5, 0.1, 0.04 * 4, 0.05), rect(0.1, 0.3, 0.04 * 4, 0.05)}},
      {"only a space: no box", "N I", {rect(0.1 + 0.04 * 3, 0.1, 0.04 * 3, 0.05)}},
      {"the separator alone: no box", "\t", {}},
  };
  for (const auto& testCase : cases) {
    const Recognition recognition = TextRecognizer::assemble(lines, fixedStringFinder(testCase.needle));
    ASSERT_EQ(recognition.located.size(), 1u) << testCase.name;
    const auto& boxes = recognition.located[0].boxes;
    ASSERT_EQ(boxes.size(), testCase.boxes.size()) << testCase.name;
    for (std::size_t index = 0; index < boxes.size(); ++index) {
      EXPECT_NEAR(boxes[index].x, testCase.boxes[index].x, 1e-9) << testCase.name;
      EXPECT_NEAR(boxes[index].width, testCase.boxes[index].width, 1e-9) << testCase.name;
      EXPECT_NEAR(boxes[index].y, testCase.boxes[index].y, 1e-9) << testCase.name;
    }
  }
}

TEST(OcrTextRecognizer, EmptySymbolBoxesNeverLocateADetection) {
  OCRPiece sideways = piece("IBAN IT60", rect(0.1, 0.1, 0.36, 0.05));
  for (OcrSymbol& symbol : sideways.symbols) symbol.box.width = 0;
  OCRPiece flat = piece("X054", rect(0.6, 0.1, 0.16, 0.05));
  for (OcrSymbol& symbol : flat.symbols) symbol.box.height = 0;
  const std::vector<std::vector<OCRPiece>> lines{{sideways, flat}};
  for (const char* needle : {"IT60", "IT60\tX054", "X054"}) {
    const Recognition recognition = TextRecognizer::assemble(lines, fixedStringFinder(needle));
    ASSERT_EQ(recognition.located.size(), 1u) << needle;
    EXPECT_TRUE(recognition.located[0].boxes.empty()) << needle;
  }
}

TEST(OcrTextRecognizer, RangeBoxOfSymbolSpans) {
  OCRPiece ligature{QStringLiteral("office \U0001F600"), rect(0, 0, 1, 1), {}, {}};
  ligature.symbols = {{{0, 1}, rect(0.0, 0, 0.1, 1)},
                      {{1, 4}, rect(0.1, 0, 0.3, 1)},   // the "ffi" ligature
                      {{4, 5}, rect(0.4, 0, 0.1, 1)},
                      {{5, 6}, rect(0.5, 0, 0.1, 1)},
                      {{7, 9}, rect(0.7, 0, 0.2, 1)}};  // a surrogate pair
  struct SpanCase {
    Utf16Range range;
    std::optional<NormalizedRect> box;
  };
  const SpanCase cases[] = {
      {{0, 6}, rect(0, 0, 0.6, 1)}, {{1, 4}, rect(0.1, 0, 0.3, 1)}, {{2, 4}, std::nullopt},
      {{0, 2}, std::nullopt},       {{6, 7}, std::nullopt},         {{7, 9}, rect(0.7, 0, 0.2, 1)},
      {{7, 8}, std::nullopt},       {{5, 9}, rect(0.5, 0, 0.4, 1)}, {{3, 3}, std::nullopt},
  };
  for (const auto& testCase : cases) {
    const auto box = ligature.boxFor(testCase.range);
    ASSERT_EQ(box.has_value(), testCase.box.has_value()) << testCase.range.lowerBound << "-" << testCase.range.upperBound;
    if (box) {
      EXPECT_NEAR(box->x, testCase.box->x, 1e-9);
      EXPECT_NEAR(box->width, testCase.box->width, 1e-9);
    }
  }
}

double darkFractionInside(const QImage& image, QRect area, const std::vector<NormalizedRect>& boxes) {
  int dark = 0;
  int inside = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (qGray(image.pixel(x, y)) >= 128) continue;
      ++dark;
      for (const NormalizedRect& box : boxes) {
        const PageRect pixels = box.scaled(image.width(), image.height());
        if (x + 0.5 >= pixels.x && x + 0.5 <= pixels.x + pixels.width && y + 0.5 >= pixels.y &&
            y + 0.5 <= pixels.y + pixels.height) {
          ++inside;
          break;
        }
      }
    }
  }
  return dark == 0 ? 0.0 : static_cast<double>(inside) / dark;
}

TEST(OcrTextRecognizer, ReadsADrawnIbanAndBoxesItsInk) {
  const QString prefix = QStringLiteral("Bonifico su IBAN ");
  const QImage image = testing::drawText({640, 120}, {QStringLiteral("Gentile cliente, ecco i dati."), prefix + kIban});
  const Recognition recognition = TextRecognizer::recognize(image, fixedStringFinder(kIban));
  ASSERT_TRUE(recognition.text.contains(kIban)) << recognition.text.toStdString();
  ASSERT_EQ(recognition.located.size(), 1u);
  ASSERT_FALSE(recognition.located[0].boxes.empty());

  const QFontMetrics metrics(testing::testFont(14));
  const int left = 20 + metrics.horizontalAdvance(prefix);
  const QRect ibanInk(left, 20 + 28 - 4, metrics.horizontalAdvance(kIban), 28);
  EXPECT_GE(darkFractionInside(image, ibanInk, recognition.located[0].boxes), 0.95);
}

// Draws "Bonifico su IBAN <kIban>" at `pixelSize`, the page turned by `degrees`,
// in a light or dark theme; `valueOnly` draws just the IBAN's ink (the mask of
// the pixels its boxes must cover).
QImage drawnIban(int pixelSize, double degrees, bool dark, bool valueOnly) {
  const QFont font = testing::testFont(pixelSize);
  const QFontMetrics metrics(font);
  const QString prefix = QStringLiteral("Bonifico su IBAN ");
  QImage image(metrics.horizontalAdvance(prefix + kIban) + 80, 6 * pixelSize, QImage::Format_RGB32);
  image.fill(dark && !valueOnly ? QColor(32, 33, 36) : Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.translate(image.width() / 2.0, image.height() / 2.0);
  painter.rotate(degrees);
  painter.translate(-image.width() / 2.0, -image.height() / 2.0);
  painter.setFont(font);
  painter.setPen(dark && !valueOnly ? QColor(232, 234, 237) : Qt::black);
  const QPoint origin(40, 3 * pixelSize + metrics.ascent() / 2);
  if (!valueOnly) painter.drawText(origin, prefix);
  painter.drawText(origin + QPoint(metrics.horizontalAdvance(prefix), 0), kIban);
  return image;
}

TEST(OcrTextRecognizer, BoxesCoverTheValuesInkAtEveryScaleAndTurn) {
  struct InkCase {
    int pixelSize;
    double degrees;
    bool dark;
  };
  const InkCase cases[] = {{11, 0, false}, {12, 0, true}, {16, 0, false}, {30, 0, false}, {14, 2.0, false},
                           {16, -1.5, true}};
  for (const InkCase& testCase : cases) {
    const std::string name = std::to_string(testCase.pixelSize) + " px, turned " + std::to_string(testCase.degrees) +
                             (testCase.dark ? ", dark" : ", light");
    const QImage image = drawnIban(testCase.pixelSize, testCase.degrees, testCase.dark, false);
    const Recognition recognition = TextRecognizer::recognize(image, fixedStringFinder(kIban));
    ASSERT_EQ(recognition.located.size(), 1u) << name << ": " << recognition.text.toStdString();
    const QImage ink = drawnIban(testCase.pixelSize, testCase.degrees, testCase.dark, true);
    EXPECT_GE(darkFractionInside(ink, ink.rect(), recognition.located[0].boxes), 0.95) << name;
  }
}

TEST(OcrTextRecognizer, QuarterAndHalfTurnedLinesAreReadUprightWithBoxesOnTheInk) {
  for (const int turn : {90, 180, 270}) {
    const QTransform clockwise = QTransform().rotate(turn);
    const QImage image = drawnIban(16, 0, false, false).transformed(clockwise);
    const Recognition recognition = TextRecognizer::recognize(image, fixedStringFinder(kIban));
    ASSERT_EQ(recognition.located.size(), 1u) << turn << ": " << recognition.text.toStdString();
    const QImage ink = drawnIban(16, 0, false, true).transformed(clockwise);
    EXPECT_GE(darkFractionInside(ink, ink.rect(), recognition.located[0].boxes), 0.95) << turn;
  }
}

TEST(OcrTextRecognizer, TwoColumnsShareOneLine) {
  QImage image(900, 260, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setFont(testing::testFont(14));
    const QStringList leftColumn{"left", "Mario Rossi", "Via Roma 12", "20121 Milano", "Italia"};
    const QStringList rightColumn{"right", "Fattura 2024", "Totale 120,00", "Scadenza 30", "Pagata"};
    for (int line = 0; line < leftColumn.size(); ++line) {
      painter.drawText(QPoint(20, 40 + line * 40), leftColumn[line]);
      painter.drawText(QPoint(520, 40 + line * 40), rightColumn[line]);
    }
  }
  const Recognition recognition = TextRecognizer::recognize(image, fixedStringFinder("x"));
  EXPECT_EQ(recognition.text.split('\n').value(0), "left\tright") << recognition.text.toStdString();
}

TEST(OcrTextRecognizer, BlackTextOnATransparentPngIsRead) {
  QTemporaryDir folder;
  const QString path = folder.filePath("transparent.png");
  const QImage drawn = testing::drawText({640, 60}, {kIban}, 14, {20, 10}, QImage::Format_ARGB32, Qt::transparent);
  ASSERT_TRUE(drawn.save(path));
  const QImage loaded = ImageLoader::load(path, 0);
  ASSERT_TRUE(loaded.hasAlphaChannel());
  EXPECT_TRUE(TextRecognizer::recognize(loaded, fixedStringFinder(kIban)).text.contains(kIban));
}

TEST(OcrTextRecognizer, BlankImageGivesEmptyText) {
  QImage blank(300, 200, QImage::Format_RGB32);
  blank.fill(Qt::white);
  const Recognition recognition = TextRecognizer::recognize(blank, fixedStringFinder("x"));
  EXPECT_TRUE(recognition.text.isEmpty());
  EXPECT_TRUE(recognition.located.empty());
  EXPECT_TRUE(TextRecognizer::recognize(QImage(), fixedStringFinder("x")).text.isEmpty());
}

TEST(OcrTextRecognizer, LanguageDataFolders) {
  QTemporaryDir englishOnly;
  ASSERT_TRUE(QFile::copy(QDir(OcrEngine::defaultDataFolder()).filePath("eng.traineddata"),
                          englishOnly.filePath("eng.traineddata")));
  OcrEngine english(englishOnly.path());
  EXPECT_EQ(english.languages(), "eng");
  const QImage image = testing::drawText({640, 60}, {kIban});
  const auto pieces =
      english.recognize(EngineImage::prepare(image), EngineMapping::resampled(image.size(), image.size()), 300).pieces;
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].text, kIban);

  const QString system = OcrEngine::defaultDataFolder();
  const QStringList six{"ita", "eng", "fra", "deu", "spa", "por"};
  EXPECT_EQ(OcrEngine::availableLanguages(system, six), six);
  EXPECT_EQ(OcrEngine::availableLanguages(englishOnly.path(), six), (QStringList{"eng"}));
  EXPECT_EQ(english.doubtfulLineLanguages(), "") << "no data for the other languages: none loaded";
  const OcrEngine picture(std::nullopt, EngineUse::wholePicture);
  EXPECT_EQ(picture.languages(), "ita+eng");
  EXPECT_EQ(picture.doubtfulLineLanguages(), "fra+deu+spa+por");
  const OcrEngine band(std::nullopt, EngineUse::band);
  EXPECT_EQ(band.languages(), "ita+eng");
  EXPECT_EQ(band.doubtfulLineLanguages(), "");

  QTemporaryDir empty;
  try {
    OcrEngine none(empty.path());
    ADD_FAILURE() << "an engine started without language data";
  } catch (const OcrError& error) {
    EXPECT_NE(std::string(error.what()).find("language data"), std::string::npos);
  }
}

TEST(OcrTextRecognizer, PoolStartsOneEngineAcrossWarmUpAndRecognitions) {
  TextRecognizer::warmUp();
  const QImage image = testing::drawText({300, 60}, {QStringLiteral("Velquin")});
  TextRecognizer::recognize(image, fixedStringFinder("x"));
  TextRecognizer::recognize(image, fixedStringFinder("x"));
  EXPECT_EQ(OcrEnginePool::shared().engineStarts(), 1);
}

TEST(OcrTextRecognizer, StartingAnEngineOfOneUseEndsTheIdleEnginesOfTheOther) {
  OcrEnginePool& bands = OcrEnginePool::shared(EngineUse::band);
  OcrEnginePool& pictures = OcrEnginePool::shared(EngineUse::wholePicture);
  const auto languages = [](OcrEngine& engine) { return engine.languages() + u'|' + engine.doubtfulLineLanguages(); };
  EXPECT_EQ(bands.withEngine(languages), "ita+eng|");
  EXPECT_EQ(bands.withEngine(languages), "ita+eng|");
  EXPECT_EQ(bands.engineStarts(), 1) << "an idle band engine is lent again";
  EXPECT_EQ(pictures.withEngine(languages), "ita+eng|fra+deu+spa+por");
  EXPECT_EQ(pictures.engineStarts(), 1);
  EXPECT_EQ(bands.withEngine(languages), "ita+eng|");
  EXPECT_EQ(bands.engineStarts(), 2) << "the idle band engine ended when a picture engine started";
  EXPECT_EQ(pictures.withEngine(languages), "ita+eng|fra+deu+spa+por");
  EXPECT_EQ(pictures.engineStarts(), 2);
}

TEST(OcrTextRecognizer, ConcurrentCallersShareTheEngineSafely) {
  const QImage image = testing::drawText({640, 60}, {kIban});
  std::vector<Recognition> results(3);
  std::vector<std::thread> callers;
  for (auto& result : results) {
    callers.emplace_back([&image, &result] { result = TextRecognizer::recognize(image, fixedStringFinder(kIban)); });
  }
  for (auto& caller : callers) caller.join();
  for (const auto& result : results) {
    EXPECT_EQ(result.text, kIban);
    EXPECT_EQ(result, results.front());
  }
}

TEST(OcrTextRecognizer, SourceResolutionFromImageDensity) {
  QImage image(4, 4, QImage::Format_RGB32);
  const std::pair<double, int> cases[] = {{72, 72}, {300, 300}, {600, 600}, {1200, 1200}, {69, 300}, {1300, 300}, {0, 300}};
  for (const auto& [dpi, expected] : cases) {
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    EXPECT_EQ(TextRecognizer::sourceResolutionOf(image), expected) << dpi;
  }
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// invented_ids: how often recognised text yields an identifier that the typed
// text does not hold, on random order references, sales-order codes and product
// keys drawn as screen text and read back.
//
//   invented_ids [--count N] [--seed S] [--jobs J] [--category K]
//
// For each category, N random values (10,000 by default) are drawn 40 to a
// picture, one a line after the category's label, in DejaVu Sans, DejaVu Sans
// Mono or Noto Mono at 11 to 16 pixels, black on white, and recognised by the
// library (TextRecognizer). A recognised line counts as invented when the
// detection engine, told the text was recognised and which of its characters
// the engine read against their shape, reports an IBAN, tax code, VAT
// number, payment card or device identifier on it that it does not report on the
// typed line; recognised lines are matched to typed lines in order when the
// picture gives as many lines as were drawn, otherwise against every typed line
// of the picture. Prints the invented count and rate per category, and the number
// of pictures whose line count differed, with every invented reading on standard
// error. Pictures are read on J threads (4 by default); --category K (0, 1 or 2)
// runs only that category.
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "library/detection/DetectionEngine.h"
#include "library/ocr/TextRecognizer.h"

namespace {

using namespace velquin;

constexpr int kLinesPerPicture = 40;

struct Category {
  const char* name;
  QString label;
  QString (*make)(std::mt19937&);
};

QString digits(std::mt19937& random, int count) {
  QString text;
  for (int k = 0; k < count; ++k) text += QChar(u'0' + static_cast<char16_t>(random() % 10));
  return text;
}

QString orderReference(std::mt19937& random) {
  QStringList groups;
  const int count = 5 + static_cast<int>(random() % 2);
  for (int k = 0; k < count; ++k) groups << digits(random, 4);
  if (random() % 2) groups << digits(random, 2);
  return groups.join(' ');
}

QString salesOrder(std::mt19937& random) {
  QString code;
  for (int k = 0; k < 2; ++k) code += QChar(u'A' + static_cast<char16_t>(random() % 26));
  return code + digits(random, 9);
}

QString productKey(std::mt19937& random) {
  static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  QString key;
  for (int k = 0; k < 16; ++k) key += alphabet[static_cast<qsizetype>(random() % alphabet.size())];
  return key;
}

const Category kCategories[] = {
    {"order reference", QStringLiteral("Rif. "), orderReference},
    {"sales-order code", QStringLiteral("Sales order "), salesOrder},
    {"product key", QStringLiteral("Product key "), productKey},
};

bool isIdentifier(DetectionCategory category) {
  return category == DetectionCategory::iban || category == DetectionCategory::taxCode ||
         category == DetectionCategory::vatNumber || category == DetectionCategory::paymentCard ||
         category == DetectionCategory::deviceID;
}

std::set<std::pair<DetectionCategory, std::u16string>> identifiers(const DetectionEngine& engine, const QString& text,
                                                                   TextOrigin origin,
                                                                   const ReadAgainstShape& readAgainstShape = {}) {
  std::set<std::pair<DetectionCategory, std::u16string>> found;
  const std::u16string_view view(reinterpret_cast<const char16_t*>(text.constData()), static_cast<std::size_t>(text.size()));
  for (const Detection& detection : engine.detect(view, origin, {}, readAgainstShape)) {
    if (isIdentifier(detection.category)) found.insert({detection.category, detection.value});
  }
  return found;
}

struct Outcome {
  int invented = 0;
  int mismatchedPictures = 0;
};

Outcome readPicture(const Category& category, unsigned seed, int picture, int lines) {
  std::mt19937 random(seed * 7919u + static_cast<unsigned>(picture));
  static const char* const fonts[] = {"DejaVu Sans", "DejaVu Sans Mono", "Noto Mono"};
  QFont font(QString::fromLatin1(fonts[random() % 3]));
  font.setPixelSize(11 + static_cast<int>(random() % 6));
  const int lineStep = font.pixelSize() * 2;
  QStringList typed;
  for (int k = 0; k < lines; ++k) typed << category.label + category.make(random);
  int width = 0;
  for (const QString& line : typed) width = std::max(width, QFontMetrics(font).horizontalAdvance(line));
  QImage image(width + 40, lineStep * (lines + 1), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int k = 0; k < lines; ++k) painter.drawText(QPoint(20, lineStep * (k + 1)), typed[k]);
  }
  const DetectionEngine engine{DetectionOptions{}};
  ReadAgainstShape pageReadAgainstShape;
  const TextRecognizer::Recognition recognition =
      TextRecognizer::recognize(image, [&](std::u16string_view, TextOrigin, const ReadAgainstShape& readAgainstShape) {
        pageReadAgainstShape = readAgainstShape;
        return std::vector<Detection>{};
      });
  // The recognised lines, and the characters of each read against their shape.
  QStringList read;
  std::vector<ReadAgainstShape> readAgainstShape;
  for (qsizetype start = 0; start < recognition.text.size();) {
    const qsizetype end = recognition.text.indexOf(u'\n', start) < 0 ? recognition.text.size()
                                                                      : recognition.text.indexOf(u'\n', start);
    if (end > start) {
      read << recognition.text.mid(start, end - start);
      ReadAgainstShape& line = readAgainstShape.emplace_back();
      for (std::int64_t offset : pageReadAgainstShape) {
        if (offset >= start && offset < end) line.push_back(offset - start);
      }
    }
    start = end + 1;
  }
  Outcome outcome;
  const bool aligned = read.size() == typed.size();
  outcome.mismatchedPictures = aligned ? 0 : 1;
  std::set<std::pair<DetectionCategory, std::u16string>> allTyped;
  if (!aligned) {
    for (const QString& line : typed) {
      for (const auto& identifier : identifiers(engine, line, TextOrigin::typed)) allTyped.insert(identifier);
    }
  }
  for (qsizetype k = 0; k < read.size(); ++k) {
    const auto expected = aligned ? identifiers(engine, typed[k], TextOrigin::typed) : allTyped;
    for (const auto& identifier :
         identifiers(engine, read[k], TextOrigin::recognized, readAgainstShape[static_cast<std::size_t>(k)])) {
      if (expected.count(identifier)) continue;
      ++outcome.invented;
      std::fprintf(stderr, "%s: \"%s\" read \"%s\" gives %s\n", category.name,
                   qPrintable(aligned ? typed[k] : QStringLiteral("?")), qPrintable(read[k]),
                   qPrintable(QString::fromStdU16String(identifier.second)));
      break;
    }
  }
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  int count = 10'000;
  unsigned seed = 1;
  int jobs = 4;
  int only = -1;
  const QStringList arguments = application.arguments();
  for (qsizetype k = 1; k + 1 < arguments.size(); k += 2) {
    if (arguments[k] == "--count") count = arguments[k + 1].toInt();
    if (arguments[k] == "--seed") seed = arguments[k + 1].toUInt();
    if (arguments[k] == "--jobs") jobs = std::max(1, arguments[k + 1].toInt());
    if (arguments[k] == "--category") only = arguments[k + 1].toInt();
  }
  std::printf("%-18s %7s %9s %9s %11s\n", "category", "values", "invented", "rate", "misaligned");
  for (int index = 0; index < static_cast<int>(std::size(kCategories)); ++index) {
    if (only >= 0 && index != only) continue;
    const Category& category = kCategories[index];
    const int pictures = (count + kLinesPerPicture - 1) / kLinesPerPicture;
    std::atomic<int> next{0};
    std::atomic<int> invented{0};
    std::atomic<int> mismatched{0};
    std::vector<std::thread> workers;
    for (int job = 0; job < jobs; ++job) {
      workers.emplace_back([&] {
        for (int picture = next++; picture < pictures; picture = next++) {
          const int lines = std::min(kLinesPerPicture, count - picture * kLinesPerPicture);
          const Outcome outcome = readPicture(category, seed, picture, lines);
          invented += outcome.invented;
          mismatched += outcome.mismatchedPictures;
        }
      });
    }
    for (std::thread& worker : workers) worker.join();
    std::printf("%-18s %7d %9d %8.4f%% %11d\n", category.name, count, invented.load(), 100.0 * invented.load() / count,
                mismatched.load());
    std::fflush(stdout);
  }
  return 0;
}

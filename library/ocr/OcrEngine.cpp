// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/OcrEngine.h"

#include <QDir>
#include <QFileInfo>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <string>

#include "library/ocr/EngineThreads.h"
#include "library/ocr/IdentifierPatterns.h"
#include "library/ocr/QuarterTurns.h"
#include "library/ocr/TextOrientation.h"

namespace velquin {

namespace {

QString utf8Text(tesseract::ResultIterator& iterator, tesseract::PageIteratorLevel level) {
  const std::unique_ptr<char[]> text(iterator.GetUTF8Text(level));
  return text ? QString::fromUtf8(text.get()) : QString();
}

// The lines of the engine's last recognition, boxes mapped through `mapping`. A
// symbol whose own box is missing or empty (the engine gives none to the letters
// of text it reads sideways) takes its word's box.
std::vector<OcrEngine::EngineLine> readLines(tesseract::TessBaseAPI& api, const EngineMapping& mapping) {
  std::vector<OcrEngine::EngineLine> lines;
  const std::unique_ptr<tesseract::ResultIterator> iterator(api.GetIterator());
  if (!iterator || iterator->Empty(tesseract::RIL_SYMBOL)) return lines;
  const auto engineBoxAt = [&](tesseract::PageIteratorLevel level) -> std::optional<QRect> {
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!iterator->BoundingBox(level, &left, &top, &right, &bottom) || right <= left || bottom <= top) {
      return std::nullopt;
    }
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
  };
  const auto toOriginal = [&](const QRect& box) {
    return mapping.toOriginal(box.left(), box.top(), box.right() + 1, box.bottom() + 1);
  };
  std::optional<QRect> wordBox;
  float wordConfidence = 0;
  iterator->Begin();
  do {
    if (iterator->Empty(tesseract::RIL_SYMBOL)) continue;
    const bool wordStart = iterator->IsAtBeginningOf(tesseract::RIL_WORD);
    if (lines.empty() || iterator->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
      OcrEngine::EngineLine& line = lines.emplace_back();
      if (const auto box = engineBoxAt(tesseract::RIL_TEXTLINE)) {
        line.engineBox = *box;
        line.piece.box = toOriginal(*box);
      }
    } else if (wordStart) {
      lines.back().piece.text += u' ';
    }
    OcrEngine::EngineLine& line = lines.back();
    if (wordStart) {
      wordBox = engineBoxAt(tesseract::RIL_WORD);
      wordConfidence = iterator->Confidence(tesseract::RIL_WORD);
      line.leastConfidence = std::min(line.leastConfidence, wordConfidence);
    }
    OCRPiece& piece = line.piece;
    const QString symbol = utf8Text(*iterator, tesseract::RIL_SYMBOL);
    if (symbol.isEmpty()) continue;
    const std::int64_t begin = piece.text.size();
    piece.text += symbol;
    line.score += std::max(wordConfidence, 0.0f) / 100.0;
    ++line.characters;
    if (const auto box = engineBoxAt(tesseract::RIL_SYMBOL).value_or(wordBox.value_or(QRect())); !box.isEmpty()) {
      piece.symbols.push_back({{begin, piece.text.size()}, toOriginal(box)});
    }
  } while (iterator->Next(tesseract::RIL_SYMBOL));
  return lines;
}

// The sum of the lines' scores: how much text a reading found, and how surely.
double scoreOf(const std::vector<OcrEngine::EngineLine>& lines) {
  double score = 0;
  for (const OcrEngine::EngineLine& line : lines) score += line.score;
  return score;
}

// Whether a reading found almost nothing, or found text it is mostly unsure of:
// the signature of text read the wrong way up.
bool isWeak(const std::vector<OcrEngine::EngineLine>& lines) {
  int characters = 0;
  for (const OcrEngine::EngineLine& line : lines) characters += line.characters;
  return characters < OcrEngine::kFewCharacters || scoreOf(lines) < OcrEngine::kWeakConfidence * characters;
}

// A recogniser of `languages` (the engine's default when empty) from `folder`, set
// up as the engine's contract says.
std::unique_ptr<tesseract::TessBaseAPI> startedRecognizer(const QString& folder, const QString& languages) {
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  api->SetVariable("debug_file", "/dev/null");
  std::vector<std::string> names{"load_system_dawg", "load_freq_dawg", "debug_file"};
  std::vector<std::string> values{"0", "0", "/dev/null"};
  if (const std::string& patterns = IdentifierPatterns::file(); !patterns.empty()) {
    names.emplace_back("user_patterns_file");
    values.push_back(patterns);
  }
  const std::string path = QFile::encodeName(QDir(folder).absolutePath()).toStdString();
  const std::string languageList = languages.toStdString();
  // Without a language Init reports success even when it loaded nothing, so the
  // loaded languages are checked as well.
  if (api->Init(path.c_str(), languageList.empty() ? nullptr : languageList.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0,
                &names, &values, false) != 0 ||
      std::string(api->GetInitLanguagesAsString()).empty()) {
    api->End();
    throw OcrError("Text recognition could not start: no usable language data in " + folder.toStdString());
  }
  api->SetPageSegMode(tesseract::PSM_AUTO);
  return api;
}

// The words of `text` that hold a digit, in order: the identifiers of a line.
QStringList numberedWords(const QString& text) {
  QStringList words = text.split(u' ', Qt::SkipEmptyParts);
  words.removeIf([](const QString& word) { return std::none_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); }); });
  return words;
}

}  // namespace

OcrEngine::Turned OcrEngine::turned(const QImage& pixels, const EngineMapping& mapping, int degrees) {
  if (degrees == 0) return {pixels, mapping, 0};
  const QTransform turn = QImage::trueMatrix(QTransform().rotate(degrees), pixels.width(), pixels.height());
  QImage result = pixels.transformed(turn);
  if (result.isNull()) throw OcrError("Text recognition failed: the image is too large");
  return {std::move(result), EngineMapping{mapping.original, mapping.toEngine * turn}, degrees};
}

QString OcrEngine::defaultDataFolder() {
  const QByteArray prefix = qgetenv("TESSDATA_PREFIX");
  if (!prefix.isEmpty()) return QFile::decodeName(prefix);
  return QStringLiteral("/usr/share/tesseract-ocr/5/tessdata");
}

QStringList OcrEngine::availableLanguages(const QString& dataFolder, const QStringList& languages) {
  QStringList available;
  for (const QString& language : languages) {
    if (QFileInfo(QDir(dataFolder).filePath(language + ".traineddata")).isFile()) available << language;
  }
  return available;
}

OcrEngine::OcrEngine(std::optional<QString> dataFolder, EngineUse use) {
  const QString folder = dataFolder.value_or(defaultDataFolder());
  languages_ = availableLanguages(folder, languagesFor(use).first).join('+');
  doubtfulLineLanguages_ = availableLanguages(folder, languagesFor(use).doubtfulLines).join('+');
  api_ = startedRecognizer(folder, languages_);
  if (!doubtfulLineLanguages_.isEmpty()) doubtfulLineApi_ = startedRecognizer(folder, doubtfulLineLanguages_);
  orientation_ = std::make_unique<TextOrientation>(folder);
}

OcrEngine::~OcrEngine() {
  api_->End();
  if (doubtfulLineApi_) doubtfulLineApi_->End();
}

OcrEngine::Reading OcrEngine::recognize(const QImage& grey, const EngineMapping& mapping, int sourceResolution,
                                        std::optional<int> knownTurn) {
  Reading reading;
  if (grey.isNull() || grey.width() <= 0 || grey.height() <= 0) return reading;
  const QImage pixels = grey.format() == QImage::Format_Grayscale8 ? grey : grey.convertToFormat(QImage::Format_Grayscale8);
  if (pixels.isNull()) throw OcrError("Text recognition failed: the image is too large");

  TurnedReading best;
  if (knownTurn) {
    best.page = turned(pixels, mapping, QuarterTurns::normalised(*knownTurn));
    best.lines = read(*api_, best.page.pixels, best.page.mapping, sourceResolution);
  } else {
    best = readUpright(pixels, mapping, sourceResolution, estimatedTurn(pixels, sourceResolution));
  }
  reading.uprightDegrees = best.page.degrees;
  for (EngineLine& line : best.lines) {
    if (line.leastConfidence < kDoubtfulConfidence) {
      keepSurer(line, readAgain(*api_, line, best.page.pixels, best.page.mapping, sourceResolution));
    }
    if (doubtfulLineApi_ && line.leastConfidence < kDoubtfulConfidence) {
      std::optional<EngineLine> other =
          readAgain(*doubtfulLineApi_, line, best.page.pixels, best.page.mapping, sourceResolution);
      if (other && numberedWords(other->piece.text) == numberedWords(line.piece.text)) keepSurer(line, std::move(other));
    }
    if (!line.piece.text.trimmed().isEmpty()) reading.pieces.push_back(std::move(line.piece));
  }
  return reading;
}

int OcrEngine::uprightTurn(const QImage& grey, int sourceResolution) {
  if (grey.isNull() || grey.width() <= 0 || grey.height() <= 0) return 0;
  const QImage pixels = grey.format() == QImage::Format_Grayscale8 ? grey : grey.convertToFormat(QImage::Format_Grayscale8);
  if (pixels.isNull()) throw OcrError("Text recognition failed: the image is too large");
  const std::optional<TextOrientation::Estimate> estimate = estimatedTurn(pixels, sourceResolution);
  if (!estimate) return 0;
  const EngineMapping mapping = EngineMapping::resampled(pixels.size(), pixels.size());
  return readUpright(pixels, mapping, sourceResolution, estimate).page.degrees;
}

std::optional<TextOrientation::Estimate> OcrEngine::estimatedTurn(const QImage& pixels, int sourceResolution) {
  const std::optional<TextOrientation::Estimate> estimate = orientation_->estimate(pixels, sourceResolution);
  if (!estimate || estimate->uprightDegrees == 0 || estimate->confidence < TextOrientation::kWorthChecking) {
    return std::nullopt;
  }
  return estimate;
}

OcrEngine::TurnedReading OcrEngine::readUpright(const QImage& pixels, const EngineMapping& mapping,
                                                int sourceResolution,
                                                const std::optional<TextOrientation::Estimate>& estimate) {
  const auto readAt = [&](int degrees) {
    TurnedReading reading;
    reading.page = turned(pixels, mapping, degrees);
    reading.lines = read(*api_, reading.page.pixels, reading.page.mapping, sourceResolution);
    return reading;
  };
  if (!estimate) return readAt(0);
  TurnedReading best = readAt(estimate->uprightDegrees);
  const auto keepBetter = [&](int degrees) {
    TurnedReading other = readAt(degrees);
    if (scoreOf(other.lines) > scoreOf(best.lines)) best = std::move(other);
  };
  // An unsure estimate (a line or two of text) turns the page only when the
  // turned reading finds more, and more surely read, text than the page as it
  // stands.
  if (estimate->confidence < TextOrientation::kConfident) keepBetter(0);
  // Small letters turned sideways are sometimes judged upside down: a turned
  // reading that finds little, or little it is sure of, is set against the
  // opposite turn.
  if (best.page.degrees != 0 && isWeak(best.lines)) keepBetter((best.page.degrees + 180) % 360);
  return best;
}

std::vector<OcrEngine::EngineLine> OcrEngine::read(tesseract::TessBaseAPI& api, const QImage& pixels,
                                                   const EngineMapping& mapping, int sourceResolution) {
  api.SetImage(pixels.constBits(), pixels.width(), pixels.height(), 1, static_cast<int>(pixels.bytesPerLine()));
  api.SetSourceResolution(sourceResolution);
  const OneThreadPerEngine oneThread;
  if (api.Recognize(nullptr) != 0) {
    api.Clear();
    throw OcrError("Text recognition failed");
  }
  std::vector<EngineLine> lines = readLines(api, mapping);
  api.Clear();
  return lines;
}

std::optional<OcrEngine::EngineLine> OcrEngine::readAgain(tesseract::TessBaseAPI& api, const EngineLine& line,
                                                          const QImage& pixels, const EngineMapping& mapping,
                                                          int sourceResolution) {
  if (line.engineBox.isEmpty()) return std::nullopt;
  const int margin = std::max(2, line.engineBox.height() / 4);
  const QRect crop = line.engineBox.adjusted(-margin, -margin, margin, margin).intersected(pixels.rect());
  const QImage part = pixels.copy(crop);
  if (part.isNull()) return std::nullopt;
  const tesseract::PageSegMode layout = api.GetPageSegMode();
  api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  std::vector<EngineLine> second;
  try {
    second = read(api, part, mapping.cropped(crop), sourceResolution);
  } catch (const OcrError&) {
    // The first reading stands when the second cannot be made.
  }
  api.SetPageSegMode(layout);
  if (second.size() != 1) return std::nullopt;
  return std::move(second.front());
}

void OcrEngine::keepSurer(EngineLine& line, std::optional<EngineLine> second) {
  if (second && second->leastConfidence > line.leastConfidence + kRereadMargin) {
    line.piece = std::move(second->piece);
    line.leastConfidence = second->leastConfidence;
  }
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/OcrEngine.h"

#include <QDir>
#include <QFileInfo>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "library/detection/StopCheck.h"
#include "library/ocr/EngineImage.h"
#include "library/ocr/EngineThreads.h"
#include "library/ocr/IdentifierPatterns.h"
#include "library/ocr/MisreadLines.h"
#include "library/ocr/QuarterTurns.h"
#include "library/ocr/ReadingSense.h"
#include "library/ocr/RoundShapes.h"
#include "library/ocr/TextOrientation.h"
#include "library/ocr/TextScale.h"
#include "library/ocr/UnreadRows.h"

namespace velquin {

namespace {

std::atomic<bool> stopping{false};

// Asked by the engine between the words it recognises.
bool stopRequested(void*, int) { return OcrEngine::isStopping(); }

QString utf8Text(tesseract::ResultIterator& iterator, tesseract::PageIteratorLevel level) {
  const std::unique_ptr<char[]> text(iterator.GetUTF8Text(level));
  return text ? QString::fromUtf8(text.get()) : QString();
}

// The characters of one word as read, with their boxes in the engine's pixels and
// their offsets in their line's text, gathered to judge their round shapes.
struct ReadWord {
  std::vector<RoundShapes::ReadCharacter> characters;
  std::vector<std::int64_t> offsets;

  // Marks in `piece` the characters of the word read against their shape, and
  // starts the next word.
  void close(const QImage& pixels, OCRPiece& piece) {
    for (std::size_t index : RoundShapes::readAgainstShape(pixels, characters)) {
      piece.readAgainstShape.push_back(offsets[index]);
    }
    characters.clear();
    offsets.clear();
  }
};

// The lines of the engine's last recognition of `pixels`, boxes mapped through
// `mapping`. A symbol whose own box is missing or empty (the engine gives none to
// the letters of text it reads sideways) takes its word's box.
std::vector<OcrEngine::EngineLine> readLines(tesseract::TessBaseAPI& api, const QImage& pixels,
                                             const EngineMapping& mapping) {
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
  ReadWord word;
  iterator->Begin();
  do {
    if (iterator->Empty(tesseract::RIL_SYMBOL)) continue;
    const bool wordStart = iterator->IsAtBeginningOf(tesseract::RIL_WORD);
    const bool lineStart = iterator->IsAtBeginningOf(tesseract::RIL_TEXTLINE);
    if ((wordStart || lineStart) && !lines.empty()) word.close(pixels, lines.back().piece);
    if (lines.empty() || lineStart) {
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
    const std::optional<QRect> ownBox = engineBoxAt(tesseract::RIL_SYMBOL);
    if (ownBox && symbol.size() == 1) {
      word.characters.push_back({symbol.front(), *ownBox});
      word.offsets.push_back(begin);
    }
    if (const QRect box = ownBox.value_or(wordBox.value_or(QRect())); !box.isEmpty()) {
      piece.symbols.push_back({{begin, piece.text.size()}, toOriginal(box)});
    }
  } while (iterator->Next(tesseract::RIL_SYMBOL));
  if (!lines.empty()) word.close(pixels, lines.back().piece);
  return lines;
}

// The sum of the lines' scores: how much text a reading found, and how surely.
double scoreOf(const std::vector<OcrEngine::EngineLine>& lines) {
  double score = 0;
  for (const OcrEngine::EngineLine& line : lines) score += line.score;
  return score;
}

// Whether `right` continues the text of `left` on the same row: their heights
// overlap by half of the smaller, and less than the smaller height lies between
// them, less than a word gap of ordinary print, so they hold one line of text
// that the page layout cut in two (columns of a table stand farther apart).
bool continuesOnItsRow(const QRect& left, const QRect& right) {
  const int smaller = std::min(left.height(), right.height());
  const int overlap = std::min(left.bottom(), right.bottom()) - std::max(left.top(), right.top()) + 1;
  const int gap = right.left() - left.right() - 1;
  return smaller > 0 && 2 * overlap >= smaller && gap >= 0 && gap < smaller;
}

// Whether most characters of a reading lie in lines higher than wide.
bool standsSideways(const std::vector<OcrEngine::EngineLine>& lines) {
  int across = 0;
  int down = 0;
  for (const OcrEngine::EngineLine& line : lines) {
    (line.engineBox.height() > line.engineBox.width() ? down : across) += line.characters;
  }
  return down > across;
}

// What a reading is worth against the same picture read at another turn: the
// sense of its text, then the engine's score.
struct ReadingJudgement {
  Sense sense;
  double score = 0;

  friend auto operator<=>(const ReadingJudgement&, const ReadingJudgement&) = default;
};

ReadingJudgement judged(const std::vector<OcrEngine::EngineLine>& lines) {
  QString text;
  for (const OcrEngine::EngineLine& line : lines) text += line.piece.text + u'\n';
  return {senseOf(text), scoreOf(lines)};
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
  const char* language = languageList.empty() ? nullptr : languageList.c_str();
  if (api->Init(path.c_str(), language, tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) != 0 ||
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
  words.removeIf([](const QString& word) {
    return std::none_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
  });
  return words;
}

// `grey` as 8-bit grey pixels; throws OcrError when the copy cannot be made.
QImage asGreyscale8(const QImage& grey) {
  if (grey.format() == QImage::Format_Grayscale8) return grey;
  const QImage pixels = grey.convertToFormat(QImage::Format_Grayscale8);
  if (pixels.isNull()) throw OcrError("Text recognition failed: the image is too large");
  return pixels;
}

}  // namespace

OcrEngine::Turned OcrEngine::turned(const QImage& pixels, const EngineMapping& mapping, int degrees) {
  if (degrees == 0) return {pixels, mapping, 0};
  const QTransform turn = QImage::trueMatrix(QTransform().rotate(degrees), pixels.width(), pixels.height());
  QImage result = pixels.transformed(turn);
  if (result.isNull()) throw OcrError("Text recognition failed: the image is too large");
  return {std::move(result), EngineMapping{mapping.original, mapping.toEngine * turn}, degrees};
}

void OcrEngine::stopAll() { stopping.store(true); }

bool OcrEngine::isStopping() { return stopping.load(); }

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
  const QImage pixels = asGreyscale8(grey);

  TurnedReading best;
  if (knownTurn) {
    best.page = turned(pixels, mapping, QuarterTurns::normalised(*knownTurn));
    best.lines = read(*api_, best.page.pixels, best.page.mapping, sourceResolution);
  } else {
    best = readUpright(pixels, mapping, sourceResolution, estimatedTurn(pixels, sourceResolution));
    const std::int64_t pictureArea = static_cast<std::int64_t>(mapping.original.width()) * mapping.original.height();
    const bool small = pictureArea < kSmallPicturePixels;
    // A small picture read upright, as rows of text the engine is sure of, needs
    // no second reading.
    const bool doubtful = best.page.degrees != 0 || isWeak(best.lines) || standsSideways(best.lines);
    if ((small || best.lines.size() <= kFewLines) && doubtful) {
      best = readBySense(std::move(best), pixels, mapping, sourceResolution);
    }
  }
  reading.uprightDegrees = best.page.degrees;
  const Page page{best.page.pixels, best.page.mapping, sourceResolution};
  joinSplitLines(best.lines, page);
  for (EngineLine& line : best.lines) {
    if (line.leastConfidence < kDoubtfulConfidence) keepSurer(line, readAgain(*api_, line.engineBox, page));
    if (const std::optional<QString> label = MisreadLines::lostFirstLetter(line.piece.text)) {
      std::optional<EngineLine> second = readAgain(*api_, line.engineBox, page, kLostLetterScale);
      if (second && MisreadLines::startsWithLabel(second->piece.text, *label)) line = std::move(*second);
    }
    if (doubtfulLineApi_) readInOtherLanguages(line, page);
  }
  readUnreadRows(best.lines, page);
  for (EngineLine& line : best.lines) {
    if (!line.piece.text.trimmed().isEmpty()) reading.pieces.push_back(std::move(line.piece));
  }
  return reading;
}

void OcrEngine::readInOtherLanguages(EngineLine& line, const Page& page) {
  const bool doubtful = line.leastConfidence < kDoubtfulConfidence;
  if (!doubtful && !MisreadLines::mayHoldMisreadName(line.piece.text)) return;
  std::optional<EngineLine> other = readAgain(*doubtfulLineApi_, line.engineBox, page);
  if (!other || numberedWords(other->piece.text) != numberedWords(line.piece.text)) return;
  if (MisreadLines::readsAlike(other->piece.text, line.piece.text) &&
      MisreadLines::knownNames(other->piece.text) > MisreadLines::knownNames(line.piece.text)) {
    line.piece = std::move(other->piece);
    line.leastConfidence = other->leastConfidence;
  } else if (doubtful) {
    keepSurer(line, std::move(other));
  }
}

void OcrEngine::joinSplitLines(std::vector<EngineLine>& lines, const Page& page) {
  for (std::size_t k = 0; k + 1 < lines.size();) {
    EngineLine& first = lines[k];
    const auto continuesFirst = [&](const EngineLine& other) {
      return continuesOnItsRow(first.engineBox, other.engineBox) || continuesOnItsRow(other.engineBox, first.engineBox);
    };
    const auto next = std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(k) + 1, lines.end(), continuesFirst);
    std::optional<EngineLine> joined;
    if (next != lines.end()) joined = readAgain(*api_, first.engineBox.united(next->engineBox), page);
    if (!joined || joined->characters < first.characters + next->characters) {
      ++k;
      continue;
    }
    first = std::move(*joined);
    lines.erase(next);
  }
}

void OcrEngine::readUnreadRows(std::vector<EngineLine>& lines, const Page& page) {
  std::vector<QRect> read;
  read.reserve(lines.size());
  for (const EngineLine& line : lines) read.push_back(line.engineBox);
  for (const QRect& row : UnreadRows::rows(TextScale::componentBoxes(page.pixels), read)) {
    std::vector<EngineLine> found;
    std::optional<ReadingJudgement> foundJudgement;
    for (const double height : kUnreadRowHeights) {
      CropReading crop = readCrop(*api_, row, page, tesseract::PSM_SINGLE_BLOCK, std::min(1.0, height / row.height()));
      std::vector<EngineLine> reading;
      for (EngineLine& line : crop.lines) {
        line.engineBox = crop.toPage.mapRect(line.engineBox);
        if (!line.piece.text.trimmed().isEmpty() && 2 * line.engineBox.intersected(row).height() >= row.height()) {
          reading.push_back(std::move(line));
        }
      }
      if (reading.empty()) continue;
      const ReadingJudgement judgement = judged(reading);
      if (!foundJudgement || *foundJudgement < judgement) {
        foundJudgement = judgement;
        found = std::move(reading);
      }
    }
    const auto below = std::find_if(lines.begin(), lines.end(),
                                    [&](const EngineLine& other) { return other.engineBox.top() > row.top(); });
    lines.insert(below, std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
}

int OcrEngine::uprightTurn(const QImage& grey, int sourceResolution) {
  if (grey.isNull() || grey.width() <= 0 || grey.height() <= 0) return 0;
  const QImage pixels = asGreyscale8(grey);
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

OcrEngine::TurnedReading OcrEngine::readBySense(TurnedReading first, const QImage& pixels,
                                                const EngineMapping& mapping, int sourceResolution) {
  // The engine reads a sideways line as a column of letters without boxes of
  // their own, often rightly; such a reading says the text lies across this turn.
  const int turn = first.page.degrees;
  const bool sideways = standsSideways(first.lines);
  std::vector<int> turns{sideways ? (turn + 90) % 360 : turn, (turn + (sideways ? 270 : 180)) % 360};
  TurnedReading best;
  std::optional<ReadingJudgement> bestJudgement;
  for (int degrees : turns) {
    TurnedReading reading;
    if (degrees == turn) {
      reading = std::move(first);
    } else {
      reading.page = turned(pixels, mapping, degrees);
      reading.lines = read(*api_, reading.page.pixels, reading.page.mapping, sourceResolution);
    }
    const ReadingJudgement judgement = judged(reading.lines);
    if (!bestJudgement || *bestJudgement < judgement) {
      bestJudgement = judgement;
      best = std::move(reading);
    }
  }
  return best;
}

std::vector<OcrEngine::EngineLine> OcrEngine::read(tesseract::TessBaseAPI& api, const QImage& pixels,
                                                   const EngineMapping& mapping, int sourceResolution) {
  api.SetImage(pixels.constBits(), pixels.width(), pixels.height(), 1, static_cast<int>(pixels.bytesPerLine()));
  api.SetSourceResolution(sourceResolution);
  const OneThreadPerEngine oneThread;
  tesseract::ETEXT_DESC monitor;
  monitor.cancel = &stopRequested;
  const bool recognised = !isStopping() && api.Recognize(&monitor) == 0;
  if (!recognised || isStopping()) {
    api.Clear();
    if (isStopping()) throw WorkStopped();
    throw OcrError("Text recognition failed");
  }
  std::vector<EngineLine> lines = readLines(api, pixels, mapping);
  api.Clear();
  return lines;
}

OcrEngine::CropReading OcrEngine::readCrop(tesseract::TessBaseAPI& api, const QRect& box, const Page& page,
                                           tesseract::PageSegMode mode, double scale) {
  if (box.isEmpty()) return {};
  const int margin = std::max(2, box.height() / 4);
  const int before = scale > 1.0 ? margin + box.height() : margin;
  const QRect crop = box.adjusted(-before, -margin, margin, margin).intersected(page.pixels.rect());
  QImage part = page.pixels.copy(crop);
  if (part.isNull()) return {};
  EngineMapping mapping = page.mapping.cropped(crop);
  QTransform toPage = QTransform::fromTranslate(crop.left(), crop.top());
  if (scale != 1.0) {
    const QSize size(static_cast<int>(std::lround(part.width() * scale)),
                     static_cast<int>(std::lround(part.height() * scale)));
    try {
      part = EngineImage::resampled(part, size);
    } catch (const OcrError&) {
      return {};
    }
    const QTransform scaling = QTransform::fromScale(static_cast<double>(size.width()) / crop.width(),
                                                     static_cast<double>(size.height()) / crop.height());
    mapping.toEngine *= scaling;
    toPage = scaling.inverted() * toPage;
  }
  const tesseract::PageSegMode layout = api.GetPageSegMode();
  api.SetPageSegMode(mode);
  std::vector<EngineLine> lines;
  try {
    // A reduced crop keeps the page's resolution: below the engine's lowest
    // credible resolution it would guess one of its own.
    lines = read(api, part, mapping, static_cast<int>(std::lround(page.resolution * std::max(scale, 1.0))));
  } catch (const OcrError&) {
    // The first reading stands when the second cannot be made.
  }
  api.SetPageSegMode(layout);
  return {std::move(lines), toPage};
}

std::optional<OcrEngine::EngineLine> OcrEngine::readAgain(tesseract::TessBaseAPI& api, const QRect& box,
                                                          const Page& page, double scale) {
  std::vector<EngineLine> second = readCrop(api, box, page, tesseract::PSM_SINGLE_LINE, scale).lines;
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

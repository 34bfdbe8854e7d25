// SPDX-License-Identifier: GPL-3.0-or-later
// One Tesseract engine, set up once and used for any number of recognitions.
//
// The engine runs the LSTM recogniser with automatic page segmentation, without
// the dictionary word lists and with the identifier shapes of IdentifierPatterns
// in its language model. Its languages are the first languages of its use
// (languagesFor) whose .traineddata lies in the data folder, in that order,
// joined by "+"; with none, the engine's default, which must then load. The
// use's languages for doubtful lines that lie there are loaded beside them, in a
// second recogniser that reads nothing but those lines.
// The data folder is the given one, else $TESSDATA_PREFIX, else the system's.
// Tesseract's own messages go to /dev/null, never to stderr. A missing or unusable
// data folder throws OcrError.
//
// recognize() reads an 8-bit grey image (EnginePicture prepares it from a frame;
// any other format is turned to grey first) and returns one OCRPiece per
// recognised text line, in the engine's order, without lines of white space
// only; every box is mapped through `mapping` to fractions of the original image,
// and `uprightDegrees` says by how much the page was turned clockwise to be read.
// With a `knownTurn` the page is turned by it and read, nothing more. Without
// one, a page whose text stands sideways or upside down (TextOrientation) is
// turned upright before it is read and its boxes are mapped back through the
// turn, so they lie on the text as the original shows it. An estimate below
// TextOrientation::kWorthChecking is ignored; one below kConfident turns the page
// only when the turned reading scores higher than the reading of the page as it
// stands (EngineLine::score), which then costs a second reading. A turned reading
// that is weak (fewer than kFewCharacters characters, or a mean word confidence
// under kWeakConfidence) is set against the reading at the opposite turn, and
// the higher score is kept: small letters turned sideways are sometimes judged
// upside down. A small picture (of fewer than kSmallPicturePixels pixels as
// given) or one read as at most kFewLines lines, when its reading is turned,
// weak or stands in columns, is judged by sense instead of by
// the detector alone: the engine reads a sideways line as a column, often
// rightly, and the detector has too few letters to judge a label; so the two
// turns of the axis the text lies along (the turn read and its opposite, or, when
// most of what was read stands in columns, the two quarter turns from it) are
// read, and the reading with more valid identifiers and known words
// (ReadingSense), then the higher score, is kept. A letter without a box of its own
// takes its word's box; letters without either are left without a box.
// In every reading, the characters of a word read as O or 0 against the shape
// of their ink in the picture read (RoundShapes) are marked in their piece
// (OCRPiece::readAgainstShape).
// Two lines of the reading that continue each other on one row, less than a
// letter height apart (the page layout sometimes cuts a line inside a value),
// are read again as one line, which replaces both when it holds all their
// characters.
// A line holding a word whose confidence the engine puts below
// kDoubtfulConfidence is read a second time on its own (its box with a margin of
// a quarter of its height, as a single text line, which spares it the page
// layout's guesses); the second reading replaces the first only when it is one
// line whose least certain word the engine trusts by more than kRereadMargin
// points over the first reading's (a bare lead is noise in the engine's scores).
// A line whose reading starts with a label less its first letter
// (MisreadLines::lostFirstLetter) is read again the same way, enlarged
// kLostLetterScale times with a line height of margin before it, and that
// reading replaces it when it starts with the whole label.
// A line still doubtful after that, or one that may hold a misread name
// (MisreadLines::mayHoldMisreadName, whatever its confidence), is read the same
// way in the languages for doubtful lines, and only where both readings hold the
// same words with digits: the identifiers of a line are read best by the first
// languages (French and Portuguese read the "IT" of an IBAN "17", and some zeros
// "9"). The other reading replaces the line when it reads alike
// (MisreadLines::readsAlike: the same words but for a few letters) and more of
// its words are known names (MisreadLines::knownNames: "Frangois" read again
// "François"), or else, for a doubtful line, by the confidence rule above.
// Last, rows of letters far taller than the page's body text, which the engine's
// page layout drops unread (UnreadRows), are read on their own as a block,
// reduced to each row height of kUnreadRowHeights in turn (the engine misreads
// some very large letters at one size and not at another); the reading with the
// most sense (ReadingSense), then the higher score, is kept, and its lines join
// the reading above the first line that starts below their row. They are not
// read again as single lines: a large row read as one line loses letters.
//
// uprightTurn() is the turn recognize() would choose for the page, by the same
// rules (readings only where the estimate asks for them): a reduced sample of a
// page too large to read at once tells the turn of the whole page.
// Characters are never changed outside the engine.
// stopAll() is for the end of the process: every recognition under way ends at
// its next word (the engine asks between words) or at its next reading of the
// page, and every later one at its start, with WorkStopped (StopCheck.h). It
// cannot be undone.
// A recognition runs on the calling thread alone (OneThreadPerEngine), whatever
// OMP_THREAD_LIMIT says. A failed run throws OcrError. An engine is not thread-safe: one caller at a time
// (see OcrEnginePool).
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <tesseract/publictypes.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "library/ocr/OcrError.h"
#include "library/ocr/EngineMapping.h"
#include "library/ocr/OcrPiece.h"
#include "library/ocr/RecognitionLanguages.h"
#include "library/ocr/TextOrientation.h"

namespace tesseract {
class TessBaseAPI;
}

namespace velquin {

class OcrEngine {
 public:
  static constexpr float kDoubtfulConfidence = 70;
  static constexpr float kRereadMargin = 5;
  static constexpr int kFewCharacters = 16;
  static constexpr double kWeakConfidence = 0.75;
  static constexpr std::int64_t kSmallPicturePixels = 500'000;
  static constexpr std::size_t kFewLines = 3;
  static constexpr double kLostLetterScale = 2.0;
  static constexpr std::array<double, 3> kUnreadRowHeights{96.0, 64.0, 48.0};

  // One line as the engine read it: the piece, its box in the engine's pixels,
  // the engine's confidence (0...100) in its least certain word, and its score:
  // each character counts its word's confidence as a fraction of 1.
  struct EngineLine {
    OCRPiece piece;
    QRect engineBox;
    float leastConfidence = 100;
    double score = 0;
    int characters = 0;
  };

  struct Reading {
    std::vector<OCRPiece> pieces;
    int uprightDegrees = 0;
  };

  explicit OcrEngine(std::optional<QString> dataFolder = std::nullopt, EngineUse use = EngineUse::wholePicture);
  ~OcrEngine();
  OcrEngine(const OcrEngine&) = delete;
  OcrEngine& operator=(const OcrEngine&) = delete;

  // The language string the engine was started with ("ita+eng"); empty for the
  // engine's default.
  const QString& languages() const { return languages_; }
  // The languages doubtful lines are read again in ("fra+deu+spa+por"); empty when
  // they are read again in the first languages only.
  const QString& doubtfulLineLanguages() const { return doubtfulLineLanguages_; }

  Reading recognize(const QImage& grey, const EngineMapping& mapping, int sourceResolution,
                    std::optional<int> knownTurn = std::nullopt);

  int uprightTurn(const QImage& grey, int sourceResolution);

  // The data folder used when none is given.
  static QString defaultDataFolder();

  static void stopAll();
  static bool isStopping();

  // Those of `languages` whose data lies in `dataFolder`, in order.
  static QStringList availableLanguages(const QString& dataFolder, const QStringList& languages);

 private:
  // The page turned clockwise by `degrees`, and its mapping.
  struct Turned {
    QImage pixels;
    EngineMapping mapping;
    int degrees = 0;
  };

  struct TurnedReading {
    Turned page;
    std::vector<EngineLine> lines;
  };

  static Turned turned(const QImage& pixels, const EngineMapping& mapping, int degrees);
  std::optional<TextOrientation::Estimate> estimatedTurn(const QImage& pixels, int sourceResolution);
  TurnedReading readUpright(const QImage& pixels, const EngineMapping& mapping, int sourceResolution,
                            const std::optional<TextOrientation::Estimate>& estimate);
  // Of `first` and the picture read at the other turns of its text's axis, the
  // reading that makes the most sense (ReadingSense).
  TurnedReading readBySense(TurnedReading first, const QImage& pixels, const EngineMapping& mapping,
                            int sourceResolution);
  static std::vector<EngineLine> read(tesseract::TessBaseAPI& api, const QImage& pixels,
                                      const EngineMapping& mapping, int sourceResolution);
  // A page as it is read: its pixels, their mapping and the resolution.
  struct Page {
    const QImage& pixels;
    const EngineMapping& mapping;
    int resolution = 0;
  };

  // Lines read from a crop of a page, their boxes in the crop's engine pixels, and
  // the transform that takes those boxes to the page's engine pixels.
  struct CropReading {
    std::vector<EngineLine> lines;
    QTransform toPage;
  };
  // The lines in `box` of `page` read again on their own by `api` in `mode`, with a
  // margin of a quarter of the box's height; scaled by `scale` (and, enlarged,
  // with a line height more before it).
  static CropReading readCrop(tesseract::TessBaseAPI& api, const QRect& box, const Page& page,
                              tesseract::PageSegMode mode, double scale);
  // The text in `box` of `page` read again on its own by `api` as a single line,
  // with a margin of a quarter of its height, when that gives one line. Scaled by
  // `scale` (enlarged, with a line height more before it, so a letter lost at the
  // line's start stands clear of the edge); its box in the crop's engine pixels.
  static std::optional<EngineLine> readAgain(tesseract::TessBaseAPI& api, const QRect& box, const Page& page,
                                             double scale = 1.0);
  // Reads a doubtful line, or one that may hold a misread name, in the languages
  // for doubtful lines, and keeps the reading the rules of the contract choose.
  void readInOtherLanguages(EngineLine& line, const Page& page);
  // Reads every two lines that continue each other on one row as one line, and
  // keeps that reading when it holds the characters of both.
  void joinSplitLines(std::vector<EngineLine>& lines, const Page& page);
  // Reads each row of large letters the page layout left unread (UnreadRows) as the
  // contract says, and puts what it reads among `lines` above the first line that
  // starts below the row.
  void readUnreadRows(std::vector<EngineLine>& lines, const Page& page);
  // Puts `second` in place of `line` when the engine trusts it more by kRereadMargin.
  static void keepSurer(EngineLine& line, std::optional<EngineLine> second);

  std::unique_ptr<tesseract::TessBaseAPI> api_;
  // Reads the doubtful lines again in other languages; null when there are none.
  std::unique_ptr<tesseract::TessBaseAPI> doubtfulLineApi_;
  std::unique_ptr<TextOrientation> orientation_;
  QString languages_;
  QString doubtfulLineLanguages_;
};

}  // namespace velquin

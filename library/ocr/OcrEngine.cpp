// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/OcrEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <string>

namespace velquin {

namespace {

const QStringList& preferredLanguages() {
  static const QStringList languages{"ita", "eng", "fra", "deu", "spa", "por"};
  return languages;
}

QString utf8Text(tesseract::ResultIterator& iterator, tesseract::PageIteratorLevel level) {
  const std::unique_ptr<char[]> text(iterator.GetUTF8Text(level));
  return text ? QString::fromUtf8(text.get()) : QString();
}

NormalizedRect normalizedBox(int left, int top, int right, int bottom, int width, int height) {
  return NormalizedRect{static_cast<double>(left) / width, static_cast<double>(top) / height,
                        static_cast<double>(right - left) / width, static_cast<double>(bottom - top) / height};
}

}  // namespace

QString OcrEngine::defaultDataFolder() {
  const QByteArray prefix = qgetenv("TESSDATA_PREFIX");
  if (!prefix.isEmpty()) return QFile::decodeName(prefix);
  return QStringLiteral("/usr/share/tesseract-ocr/5/tessdata");
}

QStringList OcrEngine::availableLanguages(const QString& dataFolder) {
  QStringList available;
  for (const QString& language : preferredLanguages()) {
    if (QFileInfo(QDir(dataFolder).filePath(language + ".traineddata")).isFile()) available << language;
  }
  return available;
}

OcrEngine::OcrEngine(std::optional<QString> dataFolder) : api_(std::make_unique<tesseract::TessBaseAPI>()) {
  const QString folder = dataFolder.value_or(defaultDataFolder());
  languages_ = availableLanguages(folder).join('+');
  api_->SetVariable("debug_file", "/dev/null");
  const std::vector<std::string> names{"load_system_dawg", "load_freq_dawg", "debug_file"};
  const std::vector<std::string> values{"0", "0", "/dev/null"};
  const std::string path = QFile::encodeName(QDir(folder).absolutePath()).toStdString();
  const std::string languages = languages_.toStdString();
  // Without a language Init reports success even when it loaded nothing, so the
  // loaded languages are checked as well.
  if (api_->Init(path.c_str(), languages.empty() ? nullptr : languages.c_str(), tesseract::OEM_LSTM_ONLY, nullptr,
                 0, &names, &values, false) != 0 ||
      std::string(api_->GetInitLanguagesAsString()).empty()) {
    throw OcrError("Text recognition could not start: no usable language data in " + folder.toStdString());
  }
  api_->SetPageSegMode(tesseract::PSM_AUTO);
}

OcrEngine::~OcrEngine() { api_->End(); }

std::vector<OCRPiece> OcrEngine::recognize(const QImage& image, int sourceResolution) {
  std::vector<OCRPiece> pieces;
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return pieces;
  QImage paper(image.size(), QImage::Format_RGB32);
  if (paper.isNull()) throw OcrError("Text recognition failed: the image is too large");
  paper.fill(Qt::white);
  {
    QPainter painter(&paper);
    painter.drawImage(0, 0, image);
  }
  const QImage grey = paper.convertToFormat(QImage::Format_Grayscale8);
  paper = QImage();

  api_->SetImage(grey.constBits(), grey.width(), grey.height(), 1, static_cast<int>(grey.bytesPerLine()));
  api_->SetSourceResolution(sourceResolution);
  if (api_->Recognize(nullptr) != 0) {
    api_->Clear();
    throw OcrError("Text recognition failed");
  }
  const std::unique_ptr<tesseract::ResultIterator> iterator(api_->GetIterator());
  const int width = grey.width();
  const int height = grey.height();
  if (iterator && !iterator->Empty(tesseract::RIL_SYMBOL)) {
    iterator->Begin();
    do {
      if (iterator->Empty(tesseract::RIL_SYMBOL)) continue;
      int left = 0, top = 0, right = 0, bottom = 0;
      if (pieces.empty() || iterator->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
        OCRPiece piece;
        if (iterator->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) {
          piece.box = normalizedBox(left, top, right, bottom, width, height);
        }
        pieces.push_back(std::move(piece));
      } else if (iterator->IsAtBeginningOf(tesseract::RIL_WORD)) {
        pieces.back().text += u' ';
      }
      OCRPiece& piece = pieces.back();
      const QString symbol = utf8Text(*iterator, tesseract::RIL_SYMBOL);
      if (symbol.isEmpty()) continue;
      const std::int64_t begin = piece.text.size();
      piece.text += symbol;
      if (iterator->BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom)) {
        piece.symbols.push_back({{begin, piece.text.size()}, normalizedBox(left, top, right, bottom, width, height)});
      }
    } while (iterator->Next(tesseract::RIL_SYMBOL));
  }
  api_->Clear();
  std::erase_if(pieces, [](const OCRPiece& piece) { return piece.text.trimmed().isEmpty(); });
  return pieces;
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers shared by the analyzer, redactor and end-to-end tests: running the
// command-line tools a recipient of a copy would use, and reading and writing
// whole files.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QString>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

// Lets GoogleTest print Qt strings and string lists readably.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) {
  *out << '[' << list.join(", ").toStdString() << ']';
}

namespace velquin::testing {

struct CommandResult {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

// Runs `program` with `arguments` and waits up to five minutes for it. OpenMP
// programs (tesseract) run single-threaded: on a busy machine their spinning
// worker threads slow them down by orders of magnitude.
inline CommandResult runCommand(const QString& program, const QStringList& arguments,
                                const QByteArray& input = {}) {
  ChildOptions options;
  options.input = input;
  options.environment = {"OMP_THREAD_LIMIT=1"};
  const ChildResult run = runChildProcess(program, arguments, options);
  return CommandResult{run.exitCode, run.out, run.err};
}

inline QByteArray readWholeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

inline bool writeWholeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(bytes) == bytes.size();
}

// The image encoded in `format` ("jpeg", "png", ...), at `quality` where it applies.
inline QByteArray encodeImage(const QImage& image, const char* format, int quality = 90) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  if (!writer.write(image)) return {};
  return bytes;
}

// The names of the entries of `folder` whose names begin with "Velquin-".
inline QStringList workFolderLeftoversIn(const QString& folder) {
  return QDir(folder).entryList({"Velquin-*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// Every entry of `folder`, sorted by name.
inline QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The values planted in the end-to-end inputs.
inline const QString kPlantedIban = QStringLiteral("IT60X0542811101000000123456");
inline const QString kPlantedEmail = QStringLiteral("mario.rossi@example.com");
inline const QString kPlantedPhone = QStringLiteral("+39 347 123 4567");
inline const QString kPlantedTerm = QStringLiteral("Progetto Falco");

inline QStringList plantedValues() {
  return {kPlantedIban, kPlantedEmail, kPlantedPhone, kPlantedTerm};
}

// Lines of realistic text carrying every planted value.
inline QStringList plantedLines() {
  return {
      QStringLiteral("Bonifico per il Progetto Falco"),
      QStringLiteral("IBAN ") + kPlantedIban,
      QStringLiteral("Contatto ") + kPlantedEmail,
      QStringLiteral("Telefono ") + kPlantedPhone,
  };
}

inline QString withoutSpaces(QString text) {
  text.remove(QRegularExpression("\\s"));
  return text;
}

// A QGuiApplication on the offscreen platform for the whole test program, so tests
// can draw text with real fonts.
class GuiApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "velquin-tests";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) application_ = new QGuiApplication(argc, argv);
  }
  void TearDown() override {
    delete application_;
    application_ = nullptr;
  }

 private:
  QGuiApplication* application_ = nullptr;
};

// Black DejaVu Sans text lines on `background`, `pixelSize` px high, starting at
// (margin, margin) with 1.8 line heights between line tops.
inline QImage drawTextImage(const QStringList& lines, QSize size, int pixelSize = 28,
                            QColor background = Qt::white,
                            QImage::Format format = QImage::Format_RGB32) {
  QImage image(size, format);
  image.fill(background);
  QPainter painter(&image);
  QFont font("DejaVu Sans");
  font.setPixelSize(pixelSize);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const int margin = pixelSize;
  for (int i = 0; i < lines.size(); ++i) {
    painter.drawText(QPoint(margin, margin + pixelSize + int(i * pixelSize * 1.8)), lines[i]);
  }
  return image;
}

// What the tesseract command line reads in `file`, English and Italian.
inline QString tesseractText(const QString& file) {
  CommandResult result = runCommand("tesseract", {file, "-", "-l", "ita+eng"});
  return QString::fromUtf8(result.out);
}

}  // namespace velquin::testing

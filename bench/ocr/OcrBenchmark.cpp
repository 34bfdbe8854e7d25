// SPDX-License-Identifier: GPL-3.0-or-later
// Text recognition speed against the Tesseract command line on the same dense
// 1920x1080 screenshot, in the same environment, plus the cost of refusing an
// image whose header declares 100,000 x 100,000 pixels.
//
// Run from the build tree as OMP_THREAD_LIMIT=1 bench/ocr_bench: the library runs
// one OpenMP thread per recognition by itself, and the command-line run, which
// inherits the environment, then does the same (libgomp reads the variable when
// it loads, so it cannot be set from here). Both recognition benchmarks report wall time; the screenshot and
// the hostile PNG are written to a temporary folder.
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>

#include "bench/support/GuiBenchmarkMain.h"
#include "bench/support/ProcessMemory.h"
#include "library/detection/DetectionEngine.h"
#include "library/documents/AnalysisError.h"
#include "library/images/ImageLoader.h"
#include "library/ocr/TextRecognizer.h"

namespace {

QTemporaryDir& workFolder() {
  static QTemporaryDir folder;
  return folder;
}

// Two columns of 40 lines each: mail-client style text with identifiers in it.
QString screenshotPath() {
  static const QString path = [] {
    QImage shot(1920, 1080, QImage::Format_RGB32);
    shot.fill(QColor(250, 250, 250));
    QPainter painter(&shot);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    const QStringList samples{
        QStringLiteral("Bonifico a favore di Mario Rossi, IBAN IT60 X054 2811 1010 0000 0123 456"),
        QStringLiteral("Codice fiscale RSSMRA85T10A562S, partita IVA 01234567897, scadenza 30/06"),
        QStringLiteral("Contatti: mario.rossi@example.com, telefono +39 02 1234 5678, ufficio 4B"),
        QStringLiteral("Carta 4111 1111 1111 1111 registrata, dispositivo 356938035643809 attivo"),
        QStringLiteral("Riunione di venerdi alle 10:30 nella sala grande, portare il verbale"),
    };
    for (int line = 0; line < 40; ++line) {
      for (int column = 0; column < 2; ++column) {
        painter.drawText(QPoint(24 + column * 960, 30 + line * 26), samples[(line + column) % samples.size()]);
      }
    }
    painter.end();
    const QString file = workFolder().filePath(QStringLiteral("shot.png"));
    shot.save(file);
    return file;
  }();
  return path;
}

void BM_RecognizeScreenshot(benchmark::State& state) {
  const QImage shot = velquin::ImageLoader::load(screenshotPath(), 0);
  const velquin::DetectionEngine engine;
  velquin::TextRecognizer::warmUp();
  std::size_t detections = 0;
  for (auto _ : state) {
    const auto recognition =
        velquin::TextRecognizer::recognize(shot, [&](std::u16string_view text, velquin::TextOrigin origin,
                                                   const velquin::ReadAgainstShape& readAgainstShape) {
          return engine.detect(text, origin, {}, readAgainstShape);
        });
    detections = recognition.located.size();
    benchmark::DoNotOptimize(recognition.text.size());
  }
  state.counters["detections"] = static_cast<double>(detections);
}
BENCHMARK(BM_RecognizeScreenshot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_TesseractCommandLine(benchmark::State& state) {
  const QString shot = screenshotPath();
  for (auto _ : state) {
    QProcess tesseract;
    tesseract.start(QStringLiteral("tesseract"), {shot, QStringLiteral("-"), QStringLiteral("-l"),
                                                  QStringLiteral("ita+eng")});
    tesseract.waitForFinished(-1);
    benchmark::DoNotOptimize(tesseract.readAllStandardOutput().size());
  }
}
BENCHMARK(BM_TesseractCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The two above alternated in one case, so that their ratio holds under any load:
// counter ratio = recognition / command line; peak_MB = the process's resident
// high-water mark during the recognitions (engine, images and all).
void BM_RecognitionAgainstCommandLine(benchmark::State& state) {
  const QString path = screenshotPath();
  const QImage shot = velquin::ImageLoader::load(path, 0);
  const velquin::DetectionEngine engine;
  velquin::TextRecognizer::warmUp();
  double recognitionSeconds = 0;
  double commandSeconds = 0;
  double peak = 0;
  for (auto _ : state) {
    velquin::bench::resetPeakMemory();
    const auto start = std::chrono::steady_clock::now();
    const auto recognition =
        velquin::TextRecognizer::recognize(shot, [&](std::u16string_view text, velquin::TextOrigin origin,
                                                   const velquin::ReadAgainstShape& readAgainstShape) {
          return engine.detect(text, origin, {}, readAgainstShape);
        });
    const auto recognized = std::chrono::steady_clock::now();
    peak = std::max(peak, velquin::bench::peakMemoryMegabytes());
    benchmark::DoNotOptimize(recognition.text.size());
    QProcess tesseract;
    tesseract.start(QStringLiteral("tesseract"), {path, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("ita+eng")});
    tesseract.waitForFinished(-1);
    const auto commanded = std::chrono::steady_clock::now();
    recognitionSeconds += std::chrono::duration<double>(recognized - start).count();
    commandSeconds += std::chrono::duration<double>(commanded - recognized).count();
    state.SetIterationTime(std::chrono::duration<double>(recognized - start).count());
  }
  state.counters["recognition_s"] = recognitionSeconds / static_cast<double>(state.iterations());
  state.counters["tesseract_s"] = commandSeconds / static_cast<double>(state.iterations());
  state.counters["ratio"] = recognitionSeconds / commandSeconds;
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_RecognitionAgainstCommandLine)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

QByteArray chunk(const char* type, const QByteArray& data) {
  QByteArray result;
  const auto length = static_cast<quint32>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8) result.append(static_cast<char>((length >> shift) & 0xFF));
  const QByteArray body = QByteArray(type, 4) + data;
  const auto crc = static_cast<quint32>(
      crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size())));
  result += body;
  for (int shift = 24; shift >= 0; shift -= 8) result.append(static_cast<char>((crc >> shift) & 0xFF));
  return result;
}

void BM_RefuseHugeDeclaredPng(benchmark::State& state) {
  QByteArray header;
  for (quint32 value : {100000u, 100000u}) {
    for (int shift = 24; shift >= 0; shift -= 8) header.append(static_cast<char>((value >> shift) & 0xFF));
  }
  header.append("\x08\x02\x00\x00\x00", 5);
  const QString path = workFolder().filePath(QStringLiteral("bomb.png"));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(QByteArray("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) +
             chunk("IDAT", qCompress(QByteArray(193, '\0')).mid(4)) + chunk("IEND", QByteArray()));
  file.close();
  for (auto _ : state) {
    try {
      velquin::ImageLoader::load(path, 0);
    } catch (const velquin::AnalysisError&) {
    }
  }
}
BENCHMARK(BM_RefuseHugeDeclaredPng)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return velquin::bench::runBenchmarksInGuiApplication(argc, argv); }

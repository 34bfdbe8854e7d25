// SPDX-License-Identifier: GPL-3.0-or-later
// Very large images: the velquin-harness program analyses a generated 160 MP PNG
// (12800×12500 pixels: a 1600×1250 page of text on white with planted values,
// tiled 8 × 10), a 48 MP photo of a page taken sideways (the same page tiled
// 4 × 6 and turned a quarter turn clockwise: 7500×6400 pixels), and the largest
// picture the program accepts (14100×14100 pixels, 198.8 MP, the page tiled over
// it), each in a child process with --progress; the largest is also redacted
// whole (analysis and copy in one child).
//
//   L1, L2, L3  counters: seconds (wall), cpu_s (user + system of the child), peak_MB
//       (its peak RSS), bands (the band count the progress calls name), band_calls
//       (the progress calls that name a band; one per band expected), findings.
//   L4  counters: seconds, cpu_s, peak_MB of the redaction.
//   L5  the same redaction of the largest picture with an alpha channel (an RGBA
//       PNG, every pixel opaque), same counters.
// L4 and L5 with VELQUIN_BASELINE_HARNESS naming another build's harness run that
// harness too: counters baseline_seconds and baseline_peak_MB.
// The harness needs a build with tests. Run: bench/large_image_bench (a few
// minutes; the image is written once to a temporary folder).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/ChildRun.h"
#include "bench/support/GuiBenchmarkMain.h"

namespace {

constexpr int kTileWidth = 1600;
constexpr int kTileHeight = 1250;
constexpr int kTilesAcross = 8;
constexpr int kTilesDown = 10;
// The side of the largest square picture the program accepts.
constexpr int kLargestSide = 14100;

QTemporaryDir& workFolder() {
  static QTemporaryDir folder;
  return folder;
}

// One page of 16-pixel text, a line every 34 pixels, identifiers among ordinary lines.
QImage textTile() {
  QImage tile(kTileWidth, kTileHeight, QImage::Format_RGB32);
  tile.fill(Qt::white);
  QPainter painter(&tile);
  QFont font("DejaVu Sans");
  font.setPixelSize(16);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QStringList samples{
      "Bonifico a favore del fornitore, IBAN IT60 X054 2811 1010 0000 0123 456, causale saldo fattura",
      "Riunione di venerdi alle 10:30 nella sala grande, portare il verbale della settimana scorsa",
      "Codice fiscale RSSMRA85T10A562S, partita IVA 01234567897, scadenza del contratto 30/06",
      "Consegna prevista entro la fine del mese, importo 1.250,00 euro, ordine numero 40017",
      "Contatti: mario.rossi@example.com, telefono +39 347 123 4567, ufficio al secondo piano",
  };
  for (int line = 0; 40 + line * 34 < kTileHeight - 20; ++line) {
    painter.drawText(QPoint(60, 40 + line * 34), samples[line % samples.size()]);
  }
  return tile;
}

// A `size` page covered with the tile (the last row and column cut at its
// edges), turned clockwise by `degrees`, as a PNG named `name` in the work folder;
// with `alpha` an RGBA PNG.
QString tiledPage(const QString& name, QSize size, int degrees, bool alpha = false) {
  const QString path = workFolder().filePath(name);
  if (QFile::exists(path)) return path;
  const QImage tile = textTile();
  QImage page(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  for (int top = 0; top < size.height(); top += kTileHeight) {
    for (int left = 0; left < size.width(); left += kTileWidth) painter.drawImage(left, top, tile);
  }
  painter.end();
  if (degrees != 0) page = page.transformed(QTransform().rotate(degrees));
  QImageWriter writer(path, "png");
  writer.setCompression(1);
  writer.write(page);
  return path;
}

void analyseInChild(benchmark::State& state, const QString& path) {
  const std::string page = path.toStdString();
  const std::string output = workFolder().filePath("analysis.json").toStdString();
  for (auto _ : state) {
    const velquin::bench::ChildRun run = velquin::bench::runChild({VELQUIN_HARNESS, "analyze", page, "--progress"}, output);
    if (run.status != 0) {
      state.SkipWithError("the harness failed");
      return;
    }
    state.SetIterationTime(run.seconds);
    QFile file(QString::fromStdString(output));
    file.open(QIODevice::ReadOnly);
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    int bands = 0;
    int bandCalls = 0;
    for (const QJsonValue& call : json.value("progress").toArray()) {
      const QJsonArray step = call.toArray();
      if (step.size() < 4) continue;
      ++bandCalls;
      bands = step.at(3).toInt();
    }
    state.counters["seconds"] = run.seconds;
    state.counters["cpu_s"] = run.cpuSeconds;
    state.counters["peak_MB"] = run.peakMegabytes;
    state.counters["bands"] = bands;
    state.counters["band_calls"] = bandCalls;
    state.counters["findings"] = static_cast<double>(json.value("findings").toArray().size());
  }
}
void L1_TiledPage160MP(benchmark::State& state) {
  analyseInChild(state, tiledPage("tiled-160mp.png", QSize(kTileWidth * kTilesAcross, kTileHeight * kTilesDown), 0));
}
BENCHMARK(L1_TiledPage160MP)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void L2_SidewaysPage48MP(benchmark::State& state) {
  analyseInChild(state, tiledPage("sideways-48mp.png", QSize(kTileWidth * 4, kTileHeight * 6), 90));
}
BENCHMARK(L2_SidewaysPage48MP)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void L3_LargestAcceptedPicture(benchmark::State& state) {
  analyseInChild(state, tiledPage("largest.png", QSize(kLargestSide, kLargestSide), 0));
}
BENCHMARK(L3_LargestAcceptedPicture)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void redactInChild(benchmark::State& state, const QString& path) {
  const std::string page = path.toStdString();
  const std::string copies = workFolder().filePath("copies").toStdString();
  QDir().mkpath(QString::fromStdString(copies));
  const std::vector<std::string> command{VELQUIN_HARNESS, "redact", page, "--dest", copies, "--fallback", copies};
  const char* baseline = std::getenv("VELQUIN_BASELINE_HARNESS");
  for (auto _ : state) {
    const velquin::bench::ChildRun run = velquin::bench::runChild(command);
    if (run.status != 0) {
      state.SkipWithError("the harness failed");
      return;
    }
    state.SetIterationTime(run.seconds);
    state.counters["seconds"] = run.seconds;
    state.counters["cpu_s"] = run.cpuSeconds;
    state.counters["peak_MB"] = run.peakMegabytes;
    if (baseline == nullptr) continue;
    std::vector<std::string> before = command;
    before.front() = baseline;
    const velquin::bench::ChildRun base = velquin::bench::runChild(before);
    if (base.status != 0) {
      state.SkipWithError("the baseline harness failed");
      return;
    }
    state.counters["baseline_seconds"] = base.seconds;
    state.counters["baseline_peak_MB"] = base.peakMegabytes;
  }
}

void L4_LargestAcceptedPictureRedacted(benchmark::State& state) {
  redactInChild(state, tiledPage("largest.png", QSize(kLargestSide, kLargestSide), 0));
}
BENCHMARK(L4_LargestAcceptedPictureRedacted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void L5_LargestAcceptedRgbaPictureRedacted(benchmark::State& state) {
  redactInChild(state, tiledPage("largest-rgba.png", QSize(kLargestSide, kLargestSide), 0, true));
}
BENCHMARK(L5_LargestAcceptedRgbaPictureRedacted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return velquin::bench::runBenchmarksInGuiApplication(argc, argv);
}

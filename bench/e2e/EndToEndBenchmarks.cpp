// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-engine figures: the velquin-harness program analyses and redacts a file in
// a child process, and the bare tools do the comparable work on the same input in
// the same run, so the ratios hold on whatever machine runs them.
//
//   B1  a 20-page A4 text PDF (60 lines a page, planted values): analyse + redact,
//       against `pdftoppm -r 300 -jpeg`; counter ratio = harness / pdftoppm.
//   B2  a dense PNG screenshot, 1920×1080 and 4000×3000 (12 MP): analyse (text
//       recognition) + redact,
//       against `tesseract shot.png - -l ita+eng`; counter ratio = harness / tesseract.
//   B1, B2  with VELQUIN_BASELINE_HARNESS naming another build's harness, that
//       harness runs too, and vs_baseline = harness / baseline harness.
//   B3  peak RSS on a 40-page and a 4-page variant of the same pages, for B1's
//       pipeline (text PDF, analyse + redact) and for B4's (scanned PDF, analyse);
//       counters peak_MB and ratio = 40-page / 4-page.
//   B4  a 12-page scanned A4 PDF (one 300-dpi JPEG a page, no text layer): analyse,
//       against `tesseract PAGE.jpg - -l ita+eng` run page after page on the same
//       page images; counter ratio = harness / tesseract.
// Each child's peak RSS and CPU time (user + system, the *_cpu_s counters) come
// from wait4(); on a busy machine the CPU times show the work apart from the wait
// for a free core. The harness needs a build with tests; the children inherit
// OMP_THREAD_LIMIT=1, so the tesseract command runs one OpenMP thread per
// recognition, as the library does on its own.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/e2e/ScannedPdf.h"
#include "bench/support/ChildRun.h"
#include "bench/support/GuiBenchmarkMain.h"
#include "tests/support/E2EPdfMaker.h"

namespace {

using velquin::bench::ChildRun;
using velquin::bench::runChild;

QTemporaryDir& workFolder() {
  static QTemporaryDir folder;
  return folder;
}

std::string inWork(const QString& name) { return workFolder().filePath(name).toStdString(); }

// 60 lines a page, each page carrying the planted values among ordinary lines.
QString textPdf(int pages) {
  const QString path = workFolder().filePath(QString("text-%1.pdf").arg(pages));
  if (QFile::exists(path)) return path;
  std::vector<velquin::testing::PdfPage> list;
  for (int page = 0; page < pages; ++page) {
    velquin::testing::PdfPage pdfPage;
    pdfPage.fontSize = 9;
    pdfPage.lineHeight = 12;
    for (int line = 0; line < 60; ++line) {
      switch (line % 12) {
        case 3:
          pdfPage.lines.push_back("IBAN IT60X0542811101000000123456 per il Progetto Falco");
          break;
        case 7:
          pdfPage.lines.push_back("Contatto mario.rossi@example.com, telefono +39 347 123 4567");
          break;
        default:
          pdfPage.lines.push_back(
              QString("Riga %1 della pagina %2: consegna prevista entro il mese, "
                      "importo 1.250,00 euro, ordine %3")
                  .arg(line + 1)
                  .arg(page + 1)
                  .arg(40000 + page * 60 + line));
      }
    }
    list.push_back(pdfPage);
  }
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(velquin::testing::makeTextPdf(list));
  return path;
}

// Columns 960 pixels wide of dense lines of mail-client text with identifiers, a
// line every 26 pixels: two columns of 40 lines on a 1920x1080 screen.
QString screenshot(int width, int height) {
  const QString path = workFolder().filePath(QString("shot-%1x%2.png").arg(width).arg(height));
  if (QFile::exists(path)) return path;
  QImage shot(width, height, QImage::Format_RGB32);
  shot.fill(QColor(250, 250, 250));
  QPainter painter(&shot);
  QFont font("DejaVu Sans");
  font.setPixelSize(13);
  painter.setFont(font);
  painter.setPen(QColor(30, 30, 30));
  const QStringList samples{
      "Bonifico a favore del Progetto Falco, IBAN IT60 X054 2811 1010 0000 0123 456",
      "Codice fiscale RSSMRA85T10A562S, partita IVA 01234567897, scadenza 30/06",
      "Contatti: mario.rossi@example.com, telefono +39 347 123 4567, ufficio 4B",
      "Carta 4111 1111 1111 1111 registrata, dispositivo 356938035643809 attivo",
      "Riunione di venerdi alle 10:30 nella sala grande, portare il verbale",
  };
  for (int line = 0; 30 + line * 26 < height - 20; ++line) {
    for (int column = 0; (column + 1) * 960 <= width; ++column) {
      painter.drawText(QPoint(24 + column * 960, 30 + line * 26),
                       samples[(line + column) % samples.size()]);
    }
  }
  painter.end();
  shot.save(path);
  return path;
}

std::vector<std::string> harnessRedact(const QString& file) {
  QDir(workFolder().path()).mkpath("out");
  QDir out(workFolder().filePath("out"));
  for (const QString& name : out.entryList(QDir::Files)) out.remove(name);
  return {VELQUIN_HARNESS, "redact",      file.toStdString(), "--term",          "Progetto Falco",
          "--dest",        inWork("out"), "--fallback",       inWork("fallback")};
}

std::vector<std::string> harnessAnalyze(const QString& file) {
  return {VELQUIN_HARNESS, "analyze", file.toStdString(), "--term", "Progetto Falco"};
}

// The same command line with another harness program in front.
std::vector<std::string> withHarness(std::vector<std::string> command, const char* harness) {
  command.front() = harness;
  return command;
}

// Runs `commands` one after the other; the times add up, the peak is the highest.
ChildRun runInTurn(const std::vector<std::vector<std::string>>& commands) {
  ChildRun total;
  total.status = 0;
  for (const std::vector<std::string>& command : commands) {
    const ChildRun run = runChild(command);
    total.seconds += run.seconds;
    total.cpuSeconds += run.cpuSeconds;
    total.peakMegabytes = std::max(total.peakMegabytes, run.peakMegabytes);
    if (run.status != 0) total.status = run.status;
  }
  return total;
}

// Times the harness against the bare tool commands (run one after the other),
// alternating them, and reports both. With a baseline harness, times that too.
void compare(benchmark::State& state, const std::vector<std::string>& harness,
             const std::vector<std::vector<std::string>>& tool,
             const char* baseline = nullptr) {
  double harnessSeconds = 0, toolSeconds = 0, baselineSeconds = 0, harnessPeak = 0, toolPeak = 0;
  double harnessCpu = 0, toolCpu = 0, baselineCpu = 0;
  int runs = 0;
  for (auto _ : state) {
    const ChildRun ours = runChild(harness);
    const ChildRun theirs = runInTurn(tool);
    const ChildRun before = baseline ? runChild(withHarness(harness, baseline)) : ChildRun{0, 0, 0, 0};
    if (ours.status != 0 || theirs.status != 0 || before.status != 0) {
      state.SkipWithError("a child process failed");
      return;
    }
    state.SetIterationTime(ours.seconds);
    harnessSeconds += ours.seconds;
    toolSeconds += theirs.seconds;
    baselineSeconds += before.seconds;
    harnessCpu += ours.cpuSeconds;
    toolCpu += theirs.cpuSeconds;
    baselineCpu += before.cpuSeconds;
    harnessPeak = std::max(harnessPeak, ours.peakMegabytes);
    toolPeak = std::max(toolPeak, theirs.peakMegabytes);
    ++runs;
  }
  state.counters["harness_s"] = harnessSeconds / runs;
  state.counters["tool_s"] = toolSeconds / runs;
  state.counters["ratio"] = harnessSeconds / toolSeconds;
  state.counters["harness_cpu_s"] = harnessCpu / runs;
  state.counters["tool_cpu_s"] = toolCpu / runs;
  state.counters["harness_peak_MB"] = harnessPeak;
  state.counters["tool_peak_MB"] = toolPeak;
  if (baseline) {
    state.counters["baseline_s"] = baselineSeconds / runs;
    state.counters["vs_baseline"] = harnessSeconds / baselineSeconds;
    state.counters["baseline_cpu_s"] = baselineCpu / runs;
  }
}

void B1_TextPdf20Pages(benchmark::State& state) {
  const QString pdf = textPdf(20);
  compare(state, harnessRedact(pdf),
          {{"pdftoppm", "-r", "300", "-jpeg", pdf.toStdString(), inWork("pdftoppm-page")}},
          std::getenv("VELQUIN_BASELINE_HARNESS"));
}
BENCHMARK(B1_TextPdf20Pages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void B2_DenseScreenshot(benchmark::State& state) {
  const QString shot = screenshot(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  compare(state, harnessRedact(shot), {{"tesseract", shot.toStdString(), "-", "-l", "ita+eng"}},
          std::getenv("VELQUIN_BASELINE_HARNESS"));
}
BENCHMARK(B2_DenseScreenshot)
    ->Args({1920, 1080})
    ->Args({4000, 3000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

// Peak RSS of one pipeline on the 4-page and the 40-page variant of the same pages.
void comparePeaks(benchmark::State& state, const std::vector<std::string>& small,
                  const std::vector<std::string>& large) {
  double smallPeak = 0, largePeak = 0, largeSeconds = 0;
  for (auto _ : state) {
    const ChildRun four = runChild(small);
    const ChildRun forty = runChild(large);
    if (four.status != 0 || forty.status != 0) {
      state.SkipWithError("the harness failed");
      return;
    }
    state.SetIterationTime(forty.seconds);
    smallPeak = std::max(smallPeak, four.peakMegabytes);
    largePeak = std::max(largePeak, forty.peakMegabytes);
    largeSeconds = forty.seconds;
  }
  state.counters["peak_4_pages_MB"] = smallPeak;
  state.counters["peak_40_pages_MB"] = largePeak;
  state.counters["ratio"] = largePeak / smallPeak;
  state.counters["seconds_40_pages"] = largeSeconds;
}

void B3_PdfPeakMemory40Against4Pages(benchmark::State& state) {
  comparePeaks(state, harnessRedact(textPdf(4)), harnessRedact(textPdf(40)));
}
BENCHMARK(B3_PdfPeakMemory40Against4Pages)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

void B3_ScannedPdfPeakMemory40Against4Pages(benchmark::State& state) {
  comparePeaks(state, harnessAnalyze(velquin::bench::scannedPdf(workFolder().path(), 4).pdf),
               harnessAnalyze(velquin::bench::scannedPdf(workFolder().path(), 40).pdf));
}
BENCHMARK(B3_ScannedPdfPeakMemory40Against4Pages)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

void B4_ScannedPdf12Pages(benchmark::State& state) {
  const velquin::bench::ScannedPdf scan = velquin::bench::scannedPdf(workFolder().path(), 12);
  std::vector<std::vector<std::string>> pageByPage;
  for (const QString& image : scan.pageImages) {
    pageByPage.push_back({"tesseract", image.toStdString(), "-", "-l", "ita+eng"});
  }
  compare(state, harnessAnalyze(scan.pdf), pageByPage);
}
BENCHMARK(B4_ScannedPdf12Pages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("OMP_THREAD_LIMIT", "1", 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return velquin::bench::runBenchmarksInGuiApplication(argc, argv);
}

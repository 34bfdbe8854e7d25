// SPDX-License-Identifier: GPL-3.0-or-later
// Text copies of CSV exports: a generated CSV of N customer rows (CustomerCsv.h:
// an e-mail address and a mobile number a row, 2N findings) is analysed and
// redacted with every finding chosen by the velquin-harness program in one child
// process, and with none chosen in another, so the time the findings cost the
// copy is the difference.
//
//   T1/N  counters: redact_s (analysis and copy, wall), unchosen_s (the same with
//         no finding chosen), copy_s (redact_s − unchosen_s), the same in CPU time
//         (user + system: redact_cpu_s, unchosen_cpu_s, copy_cpu_s), which on a
//         busy machine is the steadier figure, and peak_MB (the redaction's peak
//         RSS).
// With VELQUIN_BASELINE_HARNESS naming another build's harness, that harness runs
// the same two children in the same iteration: baseline_copy_s,
// baseline_copy_cpu_s, baseline_peak_MB and copy_cpu_vs_baseline (copy_cpu_s /
// baseline_copy_cpu_s). The harness needs a build with tests. Run:
// bench/text_copy_bench (minutes with a slow baseline).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/ChildRun.h"
#include "bench/support/GuiBenchmarkMain.h"
#include "tests/redaction/CustomerCsv.h"

namespace {

using velquin::bench::ChildRun;

// Holds the CSV files and the copies until the program ends.
QTemporaryDir& workFolder() {
  static QTemporaryDir folder;
  return folder;
}

std::string csvOf(int rows) {
  const QString path = workFolder().filePath(QString("customers-%1.csv").arg(rows));
  if (!QFile::exists(path)) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(velquin::testing::customerCsv(rows));
  }
  return path.toStdString();
}

struct CopyRun {
  ChildRun redaction;
  ChildRun unchosen;
  bool failed() const { return redaction.status != 0 || unchosen.status != 0; }
  double copySeconds() const { return redaction.seconds - unchosen.seconds; }
  double copyCpuSeconds() const { return redaction.cpuSeconds - unchosen.cpuSeconds; }
};

// Redacts `csv` with `harness` into an emptied output folder, with the findings
// chosen as `choose` says.
ChildRun redactWith(const char* harness, const std::string& csv, const char* choose) {
  QDir out(workFolder().filePath("out"));
  out.removeRecursively();
  QDir(workFolder().path()).mkpath("out");
  const std::string folder = out.path().toStdString();
  return velquin::bench::runChild({harness, "redact", csv, "--choose", choose, "--dest", folder, "--fallback", folder});
}

CopyRun copyWith(const char* harness, const std::string& csv) {
  return CopyRun{redactWith(harness, csv, "all"), redactWith(harness, csv, "none")};
}

void T1_CsvTextCopy(benchmark::State& state) {
  const std::string csv = csvOf(static_cast<int>(state.range(0)));
  const char* baseline = std::getenv("VELQUIN_BASELINE_HARNESS");
  CopyRun ours, theirs;
  for (auto _ : state) {
    ours = copyWith(VELQUIN_HARNESS, csv);
    if (baseline) theirs = copyWith(baseline, csv);
    if (ours.failed() || (baseline && theirs.failed())) {
      state.SkipWithError("a harness run failed");
      return;
    }
    state.SetIterationTime(ours.redaction.seconds);
  }
  state.counters["redact_s"] = ours.redaction.seconds;
  state.counters["unchosen_s"] = ours.unchosen.seconds;
  state.counters["copy_s"] = ours.copySeconds();
  state.counters["redact_cpu_s"] = ours.redaction.cpuSeconds;
  state.counters["unchosen_cpu_s"] = ours.unchosen.cpuSeconds;
  state.counters["copy_cpu_s"] = ours.copyCpuSeconds();
  state.counters["peak_MB"] = ours.redaction.peakMegabytes;
  if (baseline) {
    state.counters["baseline_copy_s"] = theirs.copySeconds();
    state.counters["baseline_copy_cpu_s"] = theirs.copyCpuSeconds();
    state.counters["baseline_peak_MB"] = theirs.redaction.peakMegabytes;
    state.counters["copy_cpu_vs_baseline"] = ours.copyCpuSeconds() / theirs.copyCpuSeconds();
  }
}
BENCHMARK(T1_CsvTextCopy)
    ->Arg(25000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return velquin::bench::runBenchmarksIn<QCoreApplication>(argc, argv);
}

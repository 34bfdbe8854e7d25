// SPDX-License-Identifier: GPL-3.0-or-later
// bench_names: throughput of the people's-name detector, of the custom-term
// detector with 20 and 200 terms and of folding alone (MB/s of UTF-8 text, one
// thread) on two 8 MB texts: the detection engine's seeded mixed corpus
// (argument 0) and a text dense in names, titles, places and terms (argument 1);
// and the cost of building the name tables: the first use in this process (time,
// resident and heap growth) printed before the benchmarks run, then a rebuild
// benchmark.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <string>

#include "NameBenchmarkCorpus.h"
#include "bench/support/ProcessMemory.h"
#include "library/detection/CustomTermDetector.h"
#include "library/detection/NameData.h"
#include "library/detection/PersonNameDetector.h"
#include "library/detection/TextFolding.h"
#include "library/detection/TextNormalizer.h"
#include "tests/detection/support/GeneratedCorpora.h"

namespace velquin::bench {
namespace {

constexpr std::size_t kCorpusBytes = 8 * 1024 * 1024;

// The normalised text of benchmark argument 0 (mixed) or 1 (dense in names).
const std::u16string& normalizedCorpus(int64_t which) {
  static const std::u16string mixed = TextNormalizer::normalize(corpora::mixedCorpus(kCorpusBytes, 1));
  static const std::u16string names = TextNormalizer::normalize(nameDenseCorpus(kCorpusBytes));
  return which == 0 ? mixed : names;
}

// Runs `detector` over `text` for the benchmark's iterations and reports the bytes
// processed, the detections found (as `countName`) and the peak resident memory.
template <typename Detector>
void measureDetector(benchmark::State& state, const std::u16string& text, const Detector& detector,
                     const char* countName) {
  std::size_t found = 0;
  for (auto _ : state) {
    const auto detections = detector.detect(text);
    found = detections.size();
    benchmark::DoNotOptimize(detections.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8Size(text)));
  state.counters[countName] = static_cast<double>(found);
  state.counters["peak_rss_MB"] = bench::peakMemoryMegabytes();
}

void BM_PersonNameDetector(benchmark::State& state) {
  measureDetector(state, normalizedCorpus(state.range(0)), PersonNameDetector(), "names");
}
BENCHMARK(BM_PersonNameDetector)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CustomTermDetector(benchmark::State& state) {
  const std::u16string& text = normalizedCorpus(state.range(0));
  const CustomTermDetector detector(
      CustomTermDetector::preparedTerms(customTerms(static_cast<std::size_t>(state.range(1)))));
  measureDetector(state, text, detector, "terms_found");
}
BENCHMARK(BM_CustomTermDetector)
    ->ArgsProduct({{0, 1}, {20, 200}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BM_FoldText(benchmark::State& state) {
  const std::u16string& text = normalizedCorpus(state.range(0));
  for (auto _ : state) {
    const FoldedText folded = foldText(text);
    benchmark::DoNotOptimize(folded.units.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8Size(text)));
}
BENCHMARK(BM_FoldText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_NameTablesBuild(benchmark::State& state) {
  for (auto _ : state) {
    const NameData data(NameData::embeddedText());
    benchmark::DoNotOptimize(&data);
  }
}
BENCHMARK(BM_NameTablesBuild)->Unit(benchmark::kMillisecond);

double threadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

void reportFirstUse() {
  const long rssBefore = bench::statusKilobytes("VmRSS");
  const std::size_t heapBefore = mallinfo2().uordblks;
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = threadCpuMilliseconds();
  const NameData& data = NameData::shared();
  const double cpu = threadCpuMilliseconds() - cpuStart;
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const long rssAfter = bench::statusKilobytes("VmRSS");
  const std::size_t heapAfter = mallinfo2().uordblks;
  std::printf(
      "Name tables on first use: %.1f ms (%.1f ms CPU), resident +%.1f MB, heap +%.1f MB (%zu given names, "
      "%zu surnames)\n",
      std::chrono::duration<double, std::milli>(elapsed).count(), cpu, (rssAfter - rssBefore) / 1024.0,
              static_cast<double>(heapAfter - heapBefore) / (1024.0 * 1024.0), data.givenNameCount(),
              data.surnameCount());
}

}  // namespace
}  // namespace velquin::bench

int main(int argc, char** argv) {
  velquin::bench::reportFirstUse();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Speed (MB/s of UTF-8 text) and peak memory of the detection engine on seeded,
// generated texts: mixed prose with identifiers, long token runs, unterminated
// private-key headers, dense phone lists and one long comma-separated line.
//
// Each case resets the process's resident-memory high-water mark before it runs
// and reports the mark afterwards as peak_MB (the whole process, corpus
// included). Per-MB times of the phone cases at 1 MB and 4 MB show linearity.
#include <benchmark/benchmark.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/support/ProcessMemory.h"
#include "library/detection/DetectionEngine.h"
#include "library/detection/DeviceIdentifierDetector.h"
#include "library/detection/EmailDetector.h"
#include "library/detection/IBANDetector.h"
#include "library/detection/PaymentCardDetector.h"
#include "library/detection/PhoneDetector.h"
#include "library/detection/SecretDetector.h"
#include "library/detection/TaxCodeDetector.h"
#include "library/detection/TextNormalizer.h"
#include "library/detection/VATNumberDetector.h"
#include "tests/detection/support/GeneratedCorpora.h"

namespace velquin {
namespace {

constexpr std::size_t kMegabyte = 1024 * 1024;

struct Corpus {
  std::u16string text;
  std::size_t utf8Bytes = 0;
};

Corpus makeCorpus(std::u16string text) {
  std::string utf8;
  icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(utf8);
  return {std::move(text), utf8.size()};
}

const Corpus& corpus(const std::string& name, const std::function<std::u16string()>& make) {
  static std::map<std::string, Corpus> corpora;
  auto found = corpora.find(name);
  if (found == corpora.end()) found = corpora.emplace(name, makeCorpus(make())).first;
  return found->second;
}

const Corpus& mixed() {
  return corpus("mixed", [] { return corpora::mixedCorpus(8 * kMegabyte, 1); });
}

void runEngine(benchmark::State& state, const Corpus& text) {
  bench::resetPeakMemory();
  const DetectionEngine engine;
  std::size_t found = 0;
  for (auto _ : state) {
    std::vector<Detection> detections = engine.detect(text.text);
    found = detections.size();
    benchmark::DoNotOptimize(detections.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.utf8Bytes));
  state.counters["MB"] = static_cast<double>(text.utf8Bytes) / kMegabyte;
  state.counters["detections"] = static_cast<double>(found);
  state.counters["peak_MB"] = bench::peakMemoryMegabytes();
}

void BM_MixedText_AllDetectors(benchmark::State& state) { runEngine(state, mixed()); }

void BM_LongTokenRuns(benchmark::State& state) {
  runEngine(state, corpus("tokens", [] { return corpora::tokenRunCorpus(8 * kMegabyte, 1000000); }));
}

void BM_UnterminatedPrivateKeyHeaders(benchmark::State& state) {
  runEngine(state, corpus("pem", [] { return corpora::unterminatedPemCorpus(8 * kMegabyte); }));
}

void BM_PhoneList(benchmark::State& state) {
  const auto megabytes = static_cast<std::size_t>(state.range(0));
  runEngine(state, corpus("phones" + std::to_string(megabytes),
                          [megabytes] { return corpora::phoneListCorpus(megabytes * kMegabyte); }));
}

void BM_CommaSeparatedNumbersLine(benchmark::State& state) {
  const auto megabytes = static_cast<std::size_t>(state.range(0));
  runEngine(state, corpus("comma" + std::to_string(megabytes),
                          [megabytes] { return corpora::commaSeparatedNumbers(megabytes * kMegabyte); }));
}

// One detector alone over the normalised mixed text: where the time goes.
template <typename FixedDetector>
void BM_MixedText_OneDetector(benchmark::State& state) {
  const Corpus& text = mixed();
  const std::u16string normalized = TextNormalizer::normalize(text.text);
  const FixedDetector detector;
  for (auto _ : state) {
    std::vector<Detection> detections = detector.detect(normalized);
    benchmark::DoNotOptimize(detections.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.utf8Bytes));
}

BENCHMARK(BM_MixedText_AllDetectors)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LongTokenRuns)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_UnterminatedPrivateKeyHeaders)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PhoneList)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CommaSeparatedNumbersLine)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_TEMPLATE(BM_MixedText_OneDetector, SecretDetector)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MixedText_OneDetector, IBANDetector)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MixedText_OneDetector, PaymentCardDetector)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MixedText_OneDetector, TaxCodeDetector)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MixedText_OneDetector, VATNumberDetector)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MixedText_OneDetector, EmailDetector)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MixedText_OneDetector, PhoneDetector)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MixedText_OneDetector, DeviceIdentifierDetector)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velquin

BENCHMARK_MAIN();

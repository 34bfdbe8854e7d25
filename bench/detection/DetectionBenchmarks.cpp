// SPDX-License-Identifier: GPL-3.0-or-later
// Speed (MB/s of UTF-8 text) and peak memory of the detection engine on seeded,
// generated texts: mixed prose with identifiers, long token runs, unterminated
// private-key headers, dense phone lists and one long comma-separated line.
//
// Each case resets the process's resident-memory high-water mark before it runs
// and reports the mark afterwards as peak_MB (the whole process, corpus
// included). Per-MB times of the phone cases at 1 MB and 4 MB show linearity.
//
// The phone search over the rows of a 150,000-row customer workbook (name, e-mail,
// IBAN, amount, date, tab-separated as the workbook reader gives them), whole, and
// stopped 0.5 s into it: the time from the stop to the search's end.
#include <benchmark/benchmark.h>
#include <unicode/unistr.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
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

// Size unit handed to the corpus generators, so 8 * kMegabyte is 8,388,608.
constexpr std::size_t kMegabyte = 1024 * 1024;

// Text as the detectors take it, plus its UTF-8 length, which is the byte count the MB/s figures
// use.
struct Corpus {
  std::u16string text;
  std::size_t utf8Bytes = 0;
};

// The ICU alias constructor wraps the buffer read-only without copying it. Only the UTF-8 size is
// kept; for example "é" is one UTF-16 unit but two UTF-8 bytes.
Corpus makeCorpus(std::u16string text) {
  std::string utf8;
  icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(utf8);
  return {std::move(text), utf8.size()};
}

// Corpora are memoised by name in a static map, so each is generated once per process and never
// inside a timed loop. The name must encode every parameter; for example "phones1" and "phones4"
// are separate entries. References stay valid because std::map does not move its nodes on
// insertion.
const Corpus& corpus(const std::string& name, const std::function<std::u16string()>& make) {
  static std::map<std::string, Corpus> corpora;
  auto found = corpora.find(name);
  if (found == corpora.end()) found = corpora.emplace(name, makeCorpus(make())).first;
  return found->second;
}

const Corpus& mixed() {
  return corpus("mixed", [] { return corpora::mixedCorpus(8 * kMegabyte, 1); });
}

// The corpus argument is built before this runs, so peak_MB includes it. The peak is reset before
// the engine is built, so the engine's own allocations count too.
void runEngine(benchmark::State& state, const Corpus& text) {
  bench::resetPeakMemory();
  const DetectionEngine engine;
  std::size_t found = 0;
  for (auto _ : state) {
    std::vector<Detection> detections = engine.detect(text.text);
    found = detections.size();
    benchmark::DoNotOptimize(detections.data());
  }
  // Bytes processed are iterations times the UTF-8 size; 10 iterations over an 8 MB corpus report
  // 80 MB.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.utf8Bytes));
  state.counters["MB"] = static_cast<double>(text.utf8Bytes) / kMegabyte;
  // The detection count is taken from the last iteration.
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
  // With Arg(1) and Arg(4) this is 1 or 4, giving the corpora "phones1" and "phones4".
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
  // Normalisation runs once, outside the timing, so these cases time a single detector's own pass.
  // Throughput still uses the raw text's UTF-8 size, which keeps it comparable with the
  // all-detectors case.
  const std::u16string normalized = TextNormalizer::normalize(text.text);
  const FixedDetector detector;
  for (auto _ : state) {
    std::vector<Detection> detections = detector.detect(normalized);
    benchmark::DoNotOptimize(detections.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.utf8Bytes));
}

const Corpus& customerRows() {
  return corpus("customers", [] {
    std::string rows;
    for (int customer = 1; customer <= 150000; ++customer) {
      const std::string number = std::to_string(customer);
      rows += "Customer " + number + "\tcustomer" + number + "@example.org\tIT60X05428111010000" +
              std::string(8 - number.size(), '0') + number + "\t" + number + ".25\t" +
              std::to_string(1 + customer % 28) + "/" + std::to_string(1 + customer % 12) + "/2020\n";
    }
    // Widening each char to a UTF-16 unit is exact here only because every generated row is ASCII.
    return std::u16string(rows.begin(), rows.end());
  });
}

void BM_CustomerRows_PhoneSearch(benchmark::State& state) {
  const std::u16string normalized = TextNormalizer::normalize(customerRows().text);
  for (auto _ : state) {
    // A fresh PhoneDetector is constructed inside the timed loop, so its construction is part of
    // each iteration.
    std::vector<Detection> detections = PhoneDetector().detect(normalized);
    benchmark::DoNotOptimize(detections.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * customerRows().utf8Bytes));
}

// Measures how quickly a stop request takes effect. The search polls the flag through its
// callback, and the WorkStopped it throws is swallowed. Only the time from setting the flag to the
// thread's join is reported. If the search ends before the 0.5 s sleep is over, the figure is just
// the join.
void BM_CustomerRows_PhoneSearchStopped(benchmark::State& state) {
  const std::u16string normalized = TextNormalizer::normalize(customerRows().text);
  for (auto _ : state) {
    std::atomic<bool> stopped = false;
    std::thread search([&] {
      try {
        PhoneDetector().detect(normalized, [&] { return stopped.load(); });
      } catch (const WorkStopped&) {
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto asked = std::chrono::steady_clock::now();
    stopped = true;
    search.join();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count());
  }
}

// Each of these runs for at least 2 seconds of iterations.
BENCHMARK(BM_MixedText_AllDetectors)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LongTokenRuns)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_UnterminatedPrivateKeyHeaders)->Unit(benchmark::kMillisecond)->MinTime(2);
// Two iterations at each size, so the per-MB times at 1 MB and 4 MB can be compared.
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
BENCHMARK(BM_CustomerRows_PhoneSearch)->Unit(benchmark::kMillisecond)->Iterations(3);
// UseManualTime makes the reported time the SetIterationTime value, excluding the 0.5 s sleep.
BENCHMARK(BM_CustomerRows_PhoneSearchStopped)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
}  // namespace velquin

// No Qt application object is created, unlike the GUI benchmark mains.
BENCHMARK_MAIN();

// SPDX-License-Identifier: GPL-3.0-or-later
// bench_precision [--show=CATEGORY] [--folder=PATH] [--benchmarks-only]
//                 [Google Benchmark flags]:
// precision and speed of the detection engine (names on) on text nobody made for it.
//
// First a table: for each folder of this machine's texts (/usr/share/doc with gzip
// files unpacked in memory, /usr/include, /usr/share/common-licenses; a folder
// that is missing counts nothing), its size, the engine's speed in MB of UTF-8 per
// second of the engine's CPU time (files run on four threads, each file timed by
// its thread's CPU clock, so other work on the machine does not count) and the
// detections per category; then every distinct name found in the licence texts.
// --folder=PATH replaces the three folders with one; --show=CATEGORY ("phone",
// "secret", ..., or "all") also prints each detection of that category with its
// file and line.
// Then the generated measurement tables: phones found among the decimals of a
// 300,000-row CSV of coordinates and in a 20,000-row CSV mixing names, phones and
// decimals (phones among the decimals, real phones missed).
// Then the Google Benchmark cases: the engine on 4 MB of "0 " on one line and on
// both tables (MB/s); --benchmarks-only runs only these. For information only:
// nothing fails on a figure.
#include <benchmark/benchmark.h>
#include <unicode/unistr.h>

#include <array>
#include <atomic>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/precision/SystemTexts.h"
#include "library/detection/DetectionEngine.h"
#include "tests/detection/support/MeasurementTables.h"

namespace velquin {
namespace {

constexpr std::size_t kThreads = 4;
constexpr std::size_t kMegabyte = 1024 * 1024;

std::string utf8(std::u16string_view text) {
  std::string out;
  icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
  for (char& c : out) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return out;
}

DetectionEngine namesEngine() {
  DetectionOptions options;
  options.detectNames = true;
  return DetectionEngine(options);
}

struct FolderResult {
  std::size_t files = 0;
  std::size_t bytes = 0;
  double seconds = 0;
  std::array<std::size_t, 10> counts{};
  std::set<std::u16string> names;
};

// The line of `text` around `at`, at most 160 units.
std::u16string_view lineAround(std::u16string_view text, std::size_t at) {
  std::size_t start = text.rfind(u'\n', at == 0 ? 0 : at - 1);
  start = start == std::u16string_view::npos || at == 0 ? 0 : start + 1;
  std::size_t end = std::min(text.find(u'\n', at), text.size());
  if (at - start > 80) start = at - 80;
  if (end - start > 160) end = start + 160;
  return text.substr(start, end - start);
}

// CPU time of the calling thread: other work on the machine does not count.
double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

FolderResult runFolder(const std::filesystem::path& folder, const std::string& shown) {
  const std::vector<bench::SystemText> texts = bench::systemTexts(folder);
  FolderResult result;
  std::mutex lock;
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (std::size_t t = 0; t < kThreads; ++t) {
    workers.emplace_back([&] {
      const DetectionEngine engine = namesEngine();
      for (std::size_t i; (i = next++) < texts.size();) {
        const double begin = threadSeconds();
        const std::vector<Detection> found = engine.detect(texts[i].text);
        const double took = threadSeconds() - begin;
        const std::lock_guard<std::mutex> guard(lock);
        result.seconds += took;
        for (const Detection& detection : found) {
          ++result.counts[static_cast<std::size_t>(detection.category)];
          if (detection.category == DetectionCategory::personName) result.names.insert(detection.value);
          if (shown == "all" || rawValue(detection.category) == shown) {
            std::printf("%s\t%s\t%s\t%s\n", std::string(rawValue(detection.category)).c_str(), texts[i].path.c_str(), utf8(detection.value).c_str(),
                        utf8(lineAround(texts[i].text, static_cast<std::size_t>(detection.utf16Range.lowerBound)))
                            .c_str());
          }
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  result.files = texts.size();
  for (const bench::SystemText& text : texts) result.bytes += text.utf8Bytes;
  return result;
}

void printFolderTable(const std::vector<std::filesystem::path>& folders, const std::string& shown) {
  std::printf("%-28s %7s %9s %7s", "folder", "files", "MB", "MB/s");
  for (DetectionCategory category : allDetectionCategories()) std::printf(" %11s", std::string(rawValue(category)).c_str());
  std::printf("\n");
  for (const std::filesystem::path& folder : folders) {
    const FolderResult result = runFolder(folder, shown);
    const double megabytes = static_cast<double>(result.bytes) / kMegabyte;
    std::printf("%-28s %7zu %9.1f %7.2f", folder.c_str(), result.files, megabytes,
                result.seconds > 0 ? megabytes / result.seconds : 0.0);
    for (std::size_t count : result.counts) std::printf(" %11zu", count);
    std::printf("\n");
    if (folder.filename() == "common-licenses") {
      std::printf("names in %s:", folder.c_str());
      for (const std::u16string& name : result.names) std::printf(" \"%s\"", utf8(name).c_str());
      std::printf("\n");
    }
    std::fflush(stdout);
  }
}

// Phones whose range lies in the table's decimal cells, and listed phones the
// engine does not report exactly.
void printTableChecks() {
  const DetectionEngine engine;
  const std::u16string coordinates = corpora::coordinatesCsv(300000);
  std::size_t coordinatePhones = 0;
  for (const Detection& detection : engine.detect(coordinates)) {
    if (detection.category == DetectionCategory::phone) ++coordinatePhones;
  }
  std::printf("coordinates CSV, 300000 rows: %zu phones\n", coordinatePhones);
  const corpora::MixedCsv mixed = corpora::mixedCsv(20000);
  std::multiset<std::u16string> expected(mixed.phones.begin(), mixed.phones.end());
  std::size_t unexpected = 0;
  for (const Detection& detection : engine.detect(mixed.text)) {
    if (detection.category != DetectionCategory::phone) continue;
    const auto found = expected.find(detection.value);
    if (found == expected.end()) {
      ++unexpected;
    } else {
      expected.erase(found);
    }
  }
  std::printf("mixed CSV, 20000 rows: %zu phones listed, %zu missed, %zu found elsewhere\n", mixed.phones.size(),
              expected.size(), unexpected);
  std::size_t shownMisses = 0;
  for (auto missed = expected.begin(); missed != expected.end() && shownMisses < 5; ++missed, ++shownMisses) {
    std::printf("  missed: %s\n", utf8(*missed).c_str());
  }
  std::fflush(stdout);
}

void runOnText(benchmark::State& state, const std::u16string& text) {
  const DetectionEngine engine;
  for (auto _ : state) benchmark::DoNotOptimize(engine.detect(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(utf8(text).size()));
}

void BM_ZerosOnOneLine(benchmark::State& state) {
  std::u16string text;
  for (std::size_t i = 0; i < 2 * kMegabyte; ++i) text += u"0 ";
  runOnText(state, text);
}
BENCHMARK(BM_ZerosOnOneLine)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CoordinatesCsv(benchmark::State& state) { runOnText(state, corpora::coordinatesCsv(300000)); }
BENCHMARK(BM_CoordinatesCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MixedCsv(benchmark::State& state) { runOnText(state, corpora::mixedCsv(20000).text); }
BENCHMARK(BM_MixedCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace velquin

int main(int argc, char** argv) {
  std::string shown;
  bool tables = true;
  std::vector<std::filesystem::path> folders{"/usr/share/doc", "/usr/include", "/usr/share/common-licenses"};
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--show=", 7) == 0) {
      shown = argv[i] + 7;
    } else if (std::strcmp(argv[i], "--benchmarks-only") == 0) {
      tables = false;
    } else if (std::strncmp(argv[i], "--folder=", 9) == 0) {
      folders = {argv[i] + 9};
    } else {
      rest.push_back(argv[i]);
    }
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  if (tables) {
    velquin::printFolderTable(folders, shown);
    velquin::printTableChecks();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The real program at launch and at rest, started with the environment it is given
// (the end-to-end suite's X server, session bus and fresh home):
// - launch: from starting the process to its log line "Watching for new
//   screenshots" (the last step before the warm-up), median of 5 launches;
// - at rest: after "OCR ready", the CPU time (user + system, /proc/PID/stat) over
//   60 s (VELQUIN_IDLE_SECONDS for another span) as a percentage of one core, and
//   the resident set size (VmRSS) once warmed up.
// Every launch ends with SIGTERM and must exit 0.
#include <signal.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A launched program whose standard error is read for log lines.
class Program {
 public:
  Program() {
    process_.setProgram(QStringLiteral(VELQUIN_PROGRAM));
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setReadChannel(QProcess::StandardError);
    process_.start();
    if (!process_.waitForStarted(30000)) throw std::runtime_error("velquin did not start");
  }
  ~Program() {
    if (process_.state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
      if (!process_.waitForFinished(60000)) process_.kill();
      process_.waitForFinished(10000);
    }
  }

  // Reads the log until a line holds `text` (at most 120 s).
  void waitFor(const char* text) {
    const QDeadlineTimer deadline(120000);
    while (!log_.contains(text)) {
      if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) {
        throw std::runtime_error(std::string("no log line: ") + text);
      }
      process_.waitForReadyRead(1000);
      log_ += process_.readAllStandardError();
    }
  }

  pid_t pid() const { return static_cast<pid_t>(process_.processId()); }

  int terminate() {
    ::kill(pid(), SIGTERM);
    process_.waitForFinished(60000);
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }

 private:
  QProcess process_;
  QByteArray log_;
};

std::string procFile(pid_t pid, const char* name) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/" + name);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

double cpuSeconds(pid_t pid) {
  const std::string text = procFile(pid, "stat");
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long long ticks = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14 || index == 15) ticks += std::stoll(field);
    if (index == 15) break;
  }
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double rssMegabytes(pid_t pid) {
  std::istringstream status(procFile(pid, "status"));
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1;
}

void BM_LaunchToWatching(benchmark::State& state) {
  std::vector<double> seconds;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    Program program;
    program.waitFor("Watching for new screenshots");
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    program.waitFor("OCR ready");
    if (program.terminate() != 0) state.SkipWithError("SIGTERM did not end the program with 0");
  }
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_s"] = seconds[seconds.size() / 2];
}
BENCHMARK(BM_LaunchToWatching)->Iterations(5)->Unit(benchmark::kSecond);

void BM_AtRestAfterWarmUp(benchmark::State& state) {
  const char* span = std::getenv("VELQUIN_IDLE_SECONDS");
  const int idle = span ? std::atoi(span) : 60;
  for (auto _ : state) {
    Program program;
    program.waitFor("OCR ready");
    const double cpuBefore = cpuSeconds(program.pid());
    const Clock::time_point before = Clock::now();
    QThread::sleep(static_cast<unsigned long>(idle));  // the span measured, not a wait for an event
    const double wall = std::chrono::duration<double>(Clock::now() - before).count();
    state.counters["cpu_percent"] = 100.0 * (cpuSeconds(program.pid()) - cpuBefore) / wall;
    state.counters["rss_mb"] = rssMegabytes(program.pid());
    if (program.terminate() != 0) state.SkipWithError("SIGTERM did not end the program with 0");
  }
}
BENCHMARK(BM_AtRestAfterWarmUp)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

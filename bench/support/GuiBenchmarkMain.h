// SPDX-License-Identifier: GPL-3.0-or-later
// The body of a benchmark program whose cases draw or decode images: runs the
// benchmarks named on the command line inside a QGuiApplication (or, for code that
// needs no display, the application type given). Returns the program's exit status
// (1 on an argument Google Benchmark does not know).
#pragma once

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace velquin::bench {

template <typename Application>
int runBenchmarksIn(int argc, char** argv) {
  Application application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

inline int runBenchmarksInGuiApplication(int argc, char** argv) {
  return runBenchmarksIn<QGuiApplication>(argc, argv);
}

}  // namespace velquin::bench

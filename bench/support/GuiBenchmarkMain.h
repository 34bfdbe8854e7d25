// SPDX-License-Identifier: GPL-3.0-or-later
// The body of a benchmark program whose cases draw or decode images: runs the
// benchmarks named on the command line inside a QGuiApplication. Returns the
// program's exit status (1 on an argument Google Benchmark does not know).
#pragma once

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace velquin::bench {

inline int runBenchmarksInGuiApplication(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace velquin::bench

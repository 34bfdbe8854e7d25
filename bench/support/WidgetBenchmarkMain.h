// SPDX-License-Identifier: GPL-3.0-or-later
// The body of a benchmark program whose cases build and paint widgets: runs the
// benchmarks named on the command line inside a QApplication on the offscreen
// platform (unless QT_QPA_PLATFORM names another), with DejaVu fonts so that text
// layout does not depend on the machine. Returns the program's exit status (1 on
// an argument Google Benchmark does not know).
#pragma once

#include <QApplication>
#include <QFont>

#include "bench/support/GuiBenchmarkMain.h"

namespace velquin::bench {

class WidgetBenchmarkApplication : public QApplication {
 public:
  WidgetBenchmarkApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setFont(QFont(QStringLiteral("DejaVu Sans")));
  }
};

inline int runBenchmarksInWidgetApplication(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return runBenchmarksIn<WidgetBenchmarkApplication>(argc, argv);
}

}  // namespace velquin::bench

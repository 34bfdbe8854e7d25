// SPDX-License-Identifier: GPL-3.0-or-later
// What the window harnesses share: their command line, the report of each probed
// state and the run over all states.
//
// readCommand() adds --out DIR (default `defaultOut`), --state NAME and --hold to
// `parser`, processes the application's arguments (exiting on --help or a bad
// option, as QCommandLineParser does) and creates DIR.
//
// report() prints "ok   NAME" or one "FAIL NAME: failure" line per failure and
// says whether the state passed. Tally counts the states and ends with
// "P passed, F failed" and the exit status (0 only when nothing failed).
//
// runNamedState() runs the state called `command.state` from `states`: shown and
// kept until its window closes with --hold, probed otherwise; exit status 2 when no
// state has that name.
#pragma once

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QString>

#include <cstdio>

#include "ScreenProbe.h"

namespace velquin::harness {

struct WindowHarnessCommand {
  QString out;
  QString state;  // empty: every state
  bool hold = false;
};

inline WindowHarnessCommand readCommand(QCommandLineParser& parser, const QApplication& application,
                                        const QString& defaultOut) {
  parser.addOption({"out", "Folder for the screenshots.", "dir", defaultOut});
  parser.addOption({"state", "Show only this state.", "name"});
  parser.addOption({"hold", "Keep the state on screen until its window is closed."});
  parser.addHelpOption();
  parser.process(application);
  WindowHarnessCommand command{parser.value("out"), parser.value("state"), parser.isSet("hold")};
  QDir().mkpath(command.out);
  return command;
}

inline bool report(const QString& name, const Checks& checks) {
  if (checks.failures().isEmpty()) {
    std::printf("ok   %s\n", qPrintable(name));
    return true;
  }
  for (const QString& failure : checks.failures()) std::printf("FAIL %s: %s\n", qPrintable(name), qPrintable(failure));
  return false;
}

class Tally {
 public:
  void count(bool passed) { ++(passed ? passed_ : failed_); }
  int finish() const {
    std::printf("%d passed, %d failed\n", passed_, failed_);
    return failed_ == 0 ? 0 : 1;
  }

 private:
  int passed_ = 0;
  int failed_ = 0;
};

template <typename States, typename Show, typename Run>
int runNamedState(const States& states, const WindowHarnessCommand& command, Show show, Run run) {
  for (const auto& state : states) {
    if (state.name != command.state) continue;
    if (command.hold) {
      const auto showing = show(state);
      return QApplication::exec();
    }
    return run(state, command.out) ? 0 : 1;
  }
  std::fprintf(stderr, "unknown state %s\n", qPrintable(command.state));
  return 2;
}

}  // namespace velquin::harness

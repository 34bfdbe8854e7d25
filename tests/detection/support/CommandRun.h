// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a shell command line for the tests of the harness programs and keeps what
// it wrote to standard output and its exit status (-1 when it could not start
// or did not exit normally).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace velquin::testing {

struct CommandRun {
  std::string output;
  int exitStatus = -1;
};

inline CommandRun runCommand(const std::string& command) {
  CommandRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, count);
  const int status = pclose(pipe);
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace velquin::testing

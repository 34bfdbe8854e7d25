// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a program to its end and collects its output, for tests that call tools
// (tiffcp, tesseract, the harness).
//
// runChildProcess(program, arguments, options) starts `program` (looked up in
// PATH) with this process's environment plus options.environment ("NAME=value"
// entries replace a variable of the same name), writes options.input to its
// standard input and closes it, and reads standard output and standard error
// (or both into `out` with options.mergeErrors) until the program ends. A program
// still running after options.timeoutMs is killed; exitCode is -1 then, and when
// the program cannot start or ends by a signal.
//
// The child is started with posix_spawn, which ThreadSanitizer follows. QProcess
// starts children through a raw clone() with vfork semantics: the child runs on
// the parent's memory, inside the calling thread's sanitizer state, and after it
// ThreadSanitizer no longer sees that thread's locks, so accesses made under one
// mutex are reported as races.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace velquin::testing {

struct ChildOptions {
  QByteArray input;
  QStringList environment;
  bool mergeErrors = false;
  int timeoutMs = 300000;
};

struct ChildResult {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

namespace detail {

// This process's environment with `overrides` ("NAME=value") in place.
inline std::vector<std::string> childEnvironment(const QStringList& overrides) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable(*entry);
    const std::string name = variable.substr(0, variable.find('='));
    bool replaced = false;
    for (const QString& override : overrides) replaced |= override.startsWith(QString::fromStdString(name + "="));
    if (!replaced) result.push_back(variable);
  }
  for (const QString& override : overrides) result.push_back(override.toStdString());
  return result;
}

inline std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& string : strings) result.push_back(string.data());
  result.push_back(nullptr);
  return result;
}

// A pipe whose ends close with it; both ends are close-on-exec, the child gets
// its copy through dup2.
struct Pipe {
  std::array<int, 2> ends{-1, -1};
  Pipe() {
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) ends = {-1, -1};
  }
  ~Pipe() {
    closeEnd(0);
    closeEnd(1);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void closeEnd(int end) {
    if (ends[end] >= 0) ::close(ends[end]);
    ends[end] = -1;
  }
  bool valid() const { return ends[0] >= 0 && ends[1] >= 0; }
};

}  // namespace detail

inline ChildResult runChildProcess(const QString& program, const QStringList& arguments,
                                   const ChildOptions& options = {}) {
  ChildResult result;
  detail::Pipe input, output, errors;
  if (!input.valid() || !output.valid() || !errors.valid()) return result;

  std::vector<std::string> argumentStrings{QFile::encodeName(program).toStdString()};
  for (const QString& argument : arguments) argumentStrings.push_back(QFile::encodeName(argument).toStdString());
  std::vector<std::string> environmentStrings = detail::childEnvironment(options.environment);
  std::vector<char*> argv = detail::pointers(argumentStrings);
  std::vector<char*> envp = detail::pointers(environmentStrings);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input.ends[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output.ends[1], 1);
  posix_spawn_file_actions_adddup2(&actions, options.mergeErrors ? output.ends[1] : errors.ends[1], 2);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  input.closeEnd(0);
  output.closeEnd(1);
  errors.closeEnd(1);
  if (spawned != 0) {
    result.err = "cannot start " + program.toUtf8();
    return result;
  }

  // Standard input is written while the output is read, so a program that
  // answers before it has read everything never blocks the other side.
  // A program that exits without reading its input must not end this one.
  if (!options.input.isEmpty()) ::signal(SIGPIPE, SIG_IGN);
  ::fcntl(input.ends[1], F_SETFL, O_NONBLOCK);
  qsizetype written = 0;
  if (options.input.isEmpty()) input.closeEnd(1);
  const QDeadlineTimer deadline(options.timeoutMs);
  bool timedOut = false;
  while (output.ends[0] >= 0 || errors.ends[0] >= 0) {
    std::array<pollfd, 3> watched{pollfd{output.ends[0], POLLIN, 0}, pollfd{errors.ends[0], POLLIN, 0},
                                  pollfd{input.ends[1], POLLOUT, 0}};
    const int remaining = static_cast<int>(deadline.remainingTime());
    if (remaining == 0 || ::poll(watched.data(), watched.size(), remaining) == 0) {
      timedOut = true;
      break;
    }
    const std::array<QByteArray*, 2> sinks{&result.out, &result.err};
    const std::array<detail::Pipe*, 2> sources{&output, &errors};
    for (std::size_t index = 0; index < sinks.size(); ++index) {
      if (watched[index].revents == 0) continue;
      char buffer[65536];
      const ssize_t count = ::read(watched[index].fd, buffer, sizeof buffer);
      if (count > 0) {
        sinks[index]->append(buffer, count);
      } else if (count == 0 || errno != EINTR) {
        sources[index]->closeEnd(0);
      }
    }
    if (watched[2].revents != 0) {
      const ssize_t count = ::write(input.ends[1], options.input.constData() + written,
                                    static_cast<std::size_t>(options.input.size() - written));
      if (count > 0) written += count;
      if (written == options.input.size() || (count < 0 && errno != EAGAIN && errno != EINTR)) input.closeEnd(1);
    }
  }
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace velquin::testing

// SPDX-License-Identifier: GPL-3.0-or-later
// Driving programs on the suite's X server as a user would: a child process whose
// output lines are read as they come, xdotool, screenshots of the root window
// (kept in the build tree) and the lock keys' state.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace GlobalShortcuts::testing {

// Generous: the X server is real and the machine may be busy.
inline constexpr std::chrono::milliseconds xTimeout{20000};

// A program started with its standard output read line by line (its standard
// error goes to a log file beside the screenshots). Stopped when destroyed.
class ChildProcess {
 public:
  explicit ChildProcess(std::vector<std::string> arguments);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The first line from the cursor on that contains `text`, waiting for more
  // output up to `timeout`; the cursor moves past it. None on time-out or end.
  std::optional<std::string> waitFor(const std::string& text,
                                     std::chrono::milliseconds timeout = xTimeout);
  // Where the cursor is, and every line read from `mark` up to the cursor.
  std::size_t mark() const { return cursor_; }
  // Moves the cursor back to the first line.
  void rewind() { cursor_ = 0; }
  std::vector<std::string> linesSince(std::size_t mark) const;
  std::vector<std::string> allLines() const { return lines_; }
  // Writes `line` and a newline to the program's standard input.
  void send(const std::string& line);
  void stop();
  int pid() const { return pid_; }

 private:
  bool readMore(std::chrono::milliseconds timeout);

  int pid_ = -1;
  int output_ = -1;
  int input_ = -1;
  std::string pending_;
  std::vector<std::string> lines_;
  std::size_t cursor_ = 0;
};

// Runs xdotool with `arguments` (split at spaces) and waits for it; false when it fails.
bool xdotool(const std::string& arguments);
// Runs a shell command line on the X server; its exit status.
int runOnDisplay(const std::string& command);

// The program built in the build tree's tests/tools/NAME/NAME.
std::string toolPath(const std::string& name);

// Screenshot of the whole screen, saved as <build>/screenshots/GlobalShortcuts/NAME.png.
QImage screenshot(const std::string& name);
// Takes screenshots until `ready` holds for one (or the time-out); the last one.
template <typename Predicate>
QImage screenshotWhen(const std::string& name, Predicate ready,
                      std::chrono::milliseconds timeout = xTimeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  QImage image = screenshot(name);
  while (!ready(image) && std::chrono::steady_clock::now() < end) image = screenshot(name);
  return image;
}
// How many pixels of `area` differ between two images.
int differingPixels(const QImage& a, const QImage& b, const QRect& area);

// Whether the X server has a display to drive.
bool haveDisplay();
// Lock keys (Caps_Lock, Num_Lock) a test turns on; each is pressed again when the
// test is over, so the server's locks are as the next test expects them: off.
class LockKeys {
 public:
  LockKeys() = default;
  ~LockKeys();
  LockKeys(const LockKeys&) = delete;
  LockKeys& operator=(const LockKeys&) = delete;

  bool toggle(const std::string& key);
  void restore();

 private:
  std::vector<std::string> toggled_;
};

}  // namespace GlobalShortcuts::testing

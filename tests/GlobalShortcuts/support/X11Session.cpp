// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Session.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

namespace GlobalShortcuts::testing {
namespace {

// Creates the folder on each call, which does nothing once it exists, so callers can write into it
// straight away; std::filesystem throws if the folder cannot be made.
std::filesystem::path screenshotFolder() {
  std::filesystem::path folder = std::filesystem::path(VELQUIN_BUILD_DIR) / "screenshots" /
                                 "GlobalShortcuts";
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace

// The pipe out carries the child's standard output to the parent, and the pipe in carries the
// parent's writes to the child's standard input.
ChildProcess::ChildProcess(std::vector<std::string> arguments) {
  int out[2], in[2];
  // If a pipe cannot be made, no process is started and every handle stays -1, so send, readMore
  // and stop have nothing to act on.
  if (pipe(out) != 0 || pipe(in) != 0) return;
  // The path is built before fork, so the screenshot folder already exists when the child opens
  // the log.
  const std::string log = (screenshotFolder() / "child-stderr.log").string();
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(in[0], STDIN_FILENO);
    // The log is appended to, so it gathers the standard error of every child the suite starts; if
    // it cannot be opened, the child keeps the standard error it inherited.
    const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (err >= 0) dup2(err, STDERR_FILENO);
    // A copy of in[1] left open in the child would stop its standard input from ever reaching end
    // of file when stop closes input_.
    close(out[0]);
    close(out[1]);
    close(in[0]);
    close(in[1]);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // execv does not search PATH, so arguments[0] must be a path such as toolPath gives. If execv
    // fails, the child ends with status 127, and _exit skips the atexit handlers it copied from
    // the parent.
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent closes its copy of the write end so that the child's exit alone ends the output and
  // read returns 0. It closes the read end of in because only the child reads it.
  close(out[1]);
  close(in[0]);
  output_ = out[0];
  input_ = in[1];
}

ChildProcess::~ChildProcess() { stop(); }

// Nothing is written once stop has run, because input_ is then -1.
void ChildProcess::send(const std::string& line) {
  const std::string text = line + "\n";
  if (input_ >= 0) (void)!write(input_, text.data(), text.size());
}

// Closing standard input first lets a child that reads it to the end stop on its own; SIGTERM ends
// it otherwise, and waitpid reaps it. Calling stop twice does nothing more, because every handle
// is reset to -1.
void ChildProcess::stop() {
  if (input_ >= 0) close(input_);
  input_ = -1;
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
  if (output_ >= 0) close(output_);
  output_ = -1;
}

// Returns false on time-out, on a read error or at the end of the output, which waitFor takes as
// no more lines. A line split across reads waits in pending_: reads of "ab\ncd" and then "e\n"
// give the lines "ab" and "cde".
bool ChildProcess::readMore(std::chrono::milliseconds timeout) {
  if (output_ < 0) return false;
  pollfd descriptor{output_, POLLIN, 0};
  if (poll(&descriptor, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char buffer[4096];
  const ssize_t count = read(output_, buffer, sizeof buffer);
  if (count <= 0) return false;
  pending_.append(buffer, static_cast<std::size_t>(count));
  for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
    lines_.push_back(pending_.substr(0, end));
    pending_.erase(0, end + 1);
  }
  return true;
}

// The deadline is fixed once, so the whole wait stays within timeout however many reads it takes;
// lines already read are searched before any waiting.
std::optional<std::string> ChildProcess::waitFor(const std::string& text,
                                                 std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    for (std::size_t i = cursor_; i < lines_.size(); ++i) {
      if (lines_[i].find(text) != std::string::npos) {
        cursor_ = i + 1;
        return lines_[i];
      }
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !readMore(left)) return std::nullopt;
  }
}

// A mark beyond the cursor, as after rewind, is clamped to the cursor and gives an empty list.
std::vector<std::string> ChildProcess::linesSince(std::size_t mark) const {
  return {lines_.begin() + static_cast<std::ptrdiff_t>(std::min(mark, cursor_)),
          lines_.begin() + static_cast<std::ptrdiff_t>(cursor_)};
}

// On POSIX std::system returns a wait status rather than the bare exit code, so callers only
// compare it with 0.
int runOnDisplay(const std::string& command) { return std::system(command.c_str()); }

bool xdotool(const std::string& arguments) { return runOnDisplay("xdotool " + arguments) == 0; }

// For example, "grab" gives VELQUIN_BUILD_DIR + "/tests/tools/grab/grab".
std::string toolPath(const std::string& name) {
  return std::string(VELQUIN_BUILD_DIR) + "/tests/tools/" + name + "/" + name;
}

QImage screenshot(const std::string& name) {
  const std::string file = (screenshotFolder() / (name + ".png")).string();
  // ImageMagick's import grabs the root window; the file name is single-quoted for the shell.
  runOnDisplay("import -window root '" + file + "'");
  return QImage(QString::fromStdString(file));
}

// QRect's bottom() and right() are inclusive, so QRect(0, 0, 10, 10) compares 100 pixels. The area
// must lie inside both images.
int differingPixels(const QImage& a, const QImage& b, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) ++count;
  return count;
}

// An unset DISPLAY and an empty one both count as no display.
bool haveDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

LockKeys::~LockKeys() { restore(); }

// Only keys whose press succeeded are recorded, so restore presses again just those.
bool LockKeys::toggle(const std::string& key) {
  if (!xdotool("key " + key)) return false;
  toggled_.push_back(key);
  return true;
}

// Keys are pressed again from the last one back, and failures are ignored. The list ends empty, so
// the destructor's later call presses nothing.
void LockKeys::restore() {
  while (!toggled_.empty()) {
    xdotool("key " + toggled_.back());
    toggled_.pop_back();
  }
}

}  // namespace GlobalShortcuts::testing

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/RenderChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

#include "library/pdf/RenderHelper.h"
#include "library/pdf/SanitizerBuild.h"

namespace velquin {

namespace {

using RenderProtocol::ReplyHeader;
using RenderProtocol::Status;

constexpr std::chrono::milliseconds kStopPoll{10};
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;

// The children running now, killed when the process exits.
class LiveChildren {
 public:
  static LiveChildren& shared() {
    // Never destroyed: the exit handler runs after static destructors may have.
    static LiveChildren* children = [] {
      auto* made = new LiveChildren;
      std::atexit([] { shared().killAll(); });
      return made;
    }();
    return *children;
  }

  void add(pid_t pid) {
    const std::lock_guard lock(mutex_);
    pids_.insert(pid);
  }

  // Called before the child is reaped, so a process id is never signalled once
  // the system may give it to another process.
  void remove(pid_t pid) {
    const std::lock_guard lock(mutex_);
    pids_.erase(pid);
  }

 private:
  void killAll() {
    const std::lock_guard lock(mutex_);
    for (const pid_t pid : pids_) kill(pid, SIGKILL);
  }

  std::mutex mutex_;
  std::set<pid_t> pids_;
};

// The child's environment: nothing of the program's, but in a sanitizer build the
// sanitizer's settings with its RSS limit in place of the address-space limit.
std::vector<std::string> childEnvironment(std::int64_t addressSpaceBytes) {
  std::vector<std::string> environment;
  if (!kSanitizerBuild) return environment;
  const std::string limit = "hard_rss_limit_mb=" + std::to_string(addressSpaceBytes / (1024 * 1024));
  for (const char* name : {"ASAN_OPTIONS", "TSAN_OPTIONS"}) {
    const char* options = std::getenv(name);
    std::string value = options != nullptr && *options != '\0' ? std::string(options) + ":" : std::string();
    environment.push_back(std::string(name) + "=" + value + "detect_leaks=0:" + limit);
  }
  for (const char* name : {"UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* options = std::getenv(name)) environment.push_back(std::string(name) + "=" + options);
  }
  return environment;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (std::string& text : texts) list.push_back(text.data());
  list.push_back(nullptr);
  return list;
}

RenderChild::Failure failureOf(Status status) {
  switch (status) {
    case Status::drawn:
      return RenderChild::Failure::none;
    case Status::unreadable:
    case Status::noPage:
      return RenderChild::Failure::unreadable;
    case Status::tooLarge:
      return RenderChild::Failure::tooLarge;
    case Status::failed:
      return RenderChild::Failure::drawingFailed;
    case Status::outOfMemory:
      return RenderChild::Failure::outOfMemory;
  }
  return RenderChild::Failure::drawingFailed;
}

}  // namespace

RenderChild::RenderChild() = default;

RenderChild::RenderChild(Limits limits) : limits_(limits) {}

RenderChild::~RenderChild() { end(); }

RenderChild::Failure RenderChild::start() {
  const std::optional<std::string>& helper = RenderHelper::path();
  if (!helper) return Failure::helperMissing;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return Failure::crashed;
  setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &kSocketBufferBytes, sizeof kSocketBufferBytes);
  setsockopt(pair[0], SOL_SOCKET, SO_RCVBUF, &kSocketBufferBytes, sizeof kSocketBufferBytes);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
  posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> arguments{*helper, std::to_string(limits_.addressSpaceBytes),
                                     std::to_string(limits_.cpuSecondsPerPage)};
  std::vector<std::string> environment = childEnvironment(limits_.addressSpaceBytes);
  const std::vector<char*> argv = pointers(arguments);
  const std::vector<char*> envp = pointers(environment);
  LiveChildren& children = LiveChildren::shared();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, helper->c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(pair[1]);
  if (spawned != 0) {
    close(pair[0]);
    return spawned == ENOENT || spawned == EACCES ? Failure::helperMissing : Failure::crashed;
  }
  children.add(pid);
  pid_ = pid;
  socket_ = pair[0];
  return Failure::none;
}

void RenderChild::end() {
  if (pid_ != 0) {
    kill(pid_, SIGKILL);
    LiveChildren::shared().remove(pid_);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = 0;
  }
  if (socket_ >= 0) {
    close(socket_);
    socket_ = -1;
  }
}

RenderChild::Failure RenderChild::failureOfEnd(Wait wait) {
  if (wait == Wait::stopped) {
    end();
    return Failure::stopped;
  }
  if (wait == Wait::timedOut) {
    end();
    return Failure::timedOut;
  }
  // The child closed its end: it has ended, or is killed now (a child that closed
  // its socket and went on would otherwise never be reaped); a child that ended by
  // itself keeps its own status.
  int status = 0;
  kill(pid_, SIGKILL);
  LiveChildren::shared().remove(pid_);
  pid_t reaped = 0;
  while ((reaped = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  pid_ = 0;
  end();
  if (reaped > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) return Failure::timedOut;
  return Failure::crashed;
}

RenderChild::Result RenderChild::fail(Failure failure) {
  Result result;
  result.failure = failure;
  return result;
}

RenderChild::Wait RenderChild::receive(char* data, std::size_t size, std::chrono::steady_clock::time_point deadline,
                                       const RenderStop& stop) {
  while (size > 0) {
    if (stop && stop()) return Wait::stopped;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Wait::timedOut;
    pollfd ready{socket_, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(std::min(left, kStopPoll).count()) + 1);
    if (polled < 0 && errno != EINTR) return Wait::ended;
    if (polled <= 0) continue;
    const ssize_t got = recv(socket_, data, size, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got <= 0) return Wait::ended;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return Wait::done;
}

QImage& RenderChild::bufferFor(const ReplyHeader& header) {
  const QImage::Format format =
      header.format == RenderProtocol::Format::grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
  if (buffer_.width() != header.pixelWidth || buffer_.height() != header.pixelHeight || buffer_.format() != format) {
    buffer_ = QImage();
    buffer_ = QImage(header.pixelWidth, header.pixelHeight, format);
  }
  return buffer_;
}

RenderChild::Result RenderChild::render(const RenderProtocol::Request& request, const RenderStop& stop) {
  if (stop && stop()) return fail(Failure::stopped);
  const QByteArray message = RenderProtocol::encodeRequest(request);
  if (message.size() > static_cast<qsizetype>(RenderProtocol::kMaxRequestBytes)) return fail(Failure::unreadable);
  // A child that ended while it waited (its memory reclaimed by the system, say)
  // is replaced once.
  bool sent = false;
  for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
    if (pid_ == 0) {
      if (const Failure failure = start(); failure != Failure::none) return fail(failure);
    }
    sent = send(socket_, message.constData(), static_cast<std::size_t>(message.size()), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(message.size());
    if (!sent) end();
  }
  if (!sent) return fail(Failure::crashed);

  const auto deadline = std::chrono::steady_clock::now() + limits_.wallTimePerPage;
  char headerBytes[RenderProtocol::kReplyHeaderBytes];
  if (const Wait wait = receive(headerBytes, sizeof headerBytes, deadline, stop); wait != Wait::done) {
    return fail(failureOfEnd(wait));
  }
  const ReplyHeader header = RenderProtocol::decodeReplyHeader(headerBytes);
  if (!RenderProtocol::checkReply(request, header)) {
    end();
    return fail(Failure::badReply);
  }
  if (header.status != Status::drawn) {
    if (header.status == Status::outOfMemory) end();
    return fail(failureOf(header.status));
  }
  QImage& buffer = bufferFor(header);
  if (buffer.isNull()) {
    end();
    return fail(Failure::outOfMemory);
  }
  uchar* bits = buffer.bits();
  const auto row = static_cast<std::size_t>(header.pixelWidth) *
                   static_cast<std::size_t>(RenderProtocol::bytesPerPixel(header.format));
  const auto stride = static_cast<std::size_t>(buffer.bytesPerLine());
  for (int y = 0; y < header.pixelHeight;) {
    // Rows without padding arrive in one piece; padded rows one by one.
    const int rows = stride == row ? header.pixelHeight : 1;
    const Wait wait = receive(reinterpret_cast<char*>(bits + stride * static_cast<std::size_t>(y)),
                              row * static_cast<std::size_t>(rows), deadline, stop);
    if (wait != Wait::done) return fail(failureOfEnd(wait));
    y += rows;
  }
  Page page;
  page.image = QImage(bits, header.pixelWidth, header.pixelHeight, buffer.bytesPerLine(), buffer.format());
  const int dotsPerMeter = static_cast<int>(std::lround(header.dotsPerInch / 0.0254));
  page.image.setDotsPerMeterX(dotsPerMeter);
  page.image.setDotsPerMeterY(dotsPerMeter);
  page.size = QSizeF(header.pageWidth, header.pageHeight);
  Result result;
  result.page = std::move(page);
  return result;
}

std::string RenderChild::reason(Failure failure, int pageIndex) {
  const std::string page = "page " + std::to_string(pageIndex + 1);
  switch (failure) {
    case Failure::none:
      return {};
    case Failure::unreadable:
      return page + " could not be read";
    case Failure::tooLarge:
      return page + " is too large to draw";
    case Failure::drawingFailed:
      return page + " could not be drawn";
    case Failure::outOfMemory:
      return page + " needs more memory to draw than a page may take";
    case Failure::timedOut:
      return page + " takes longer to draw than a page may take";
    case Failure::crashed:
    case Failure::badReply:
      return "the page renderer stopped on " + page;
    case Failure::stopped:
      return "the drawing of " + page + " was stopped";
    case Failure::helperMissing:
      return std::string("the page renderer ") + RenderHelper::kProgramName + " is not installed";
  }
  return page + " could not be drawn";
}

}  // namespace velquin

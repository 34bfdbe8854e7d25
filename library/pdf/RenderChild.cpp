// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/RenderChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <set>
#include <vector>

#include "library/pdf/DescriptorPassing.h"
#include "library/pdf/RenderHelper.h"
#include "library/pdf/SanitizerBuild.h"

namespace velquin {

namespace {

using RenderProtocol::ReplyHeader;
using RenderProtocol::Status;

constexpr std::chrono::milliseconds kStopPoll{10};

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

// The file `path` names, opened for the child: read-only, close-on-exec, and
// only when it is a regular file (opening a named pipe does not wait for a
// writer). -1 when it cannot be opened so.
int openForChild(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  if (name.isEmpty() || name.contains('\0')) return -1;
  const int file = open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (file < 0) return -1;
  struct stat status {};
  if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(file);
    return -1;
  }
  return file;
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

// The regions a child listed, each cut to the page: a value that is no finite
// number, or a region left empty, is dropped.
std::vector<QRectF> picturesIn(const uchar* bytes, std::int32_t count) {
  std::vector<QRectF> pictures;
  const QRectF page(0, 0, 1, 1);
  for (std::int32_t k = 0; k < count; ++k) {
    double values[4];
    std::memcpy(values, bytes + k * RenderProtocol::kPictureRegionBytes, sizeof values);
    if (!std::all_of(std::begin(values), std::end(values), [](double value) { return std::isfinite(value); })) continue;
    const QRectF region = QRectF(values[0], values[1], values[2], values[3]).intersected(page);
    if (!region.isEmpty()) pictures.push_back(region);
  }
  return pictures;
}

}  // namespace

RenderChild::RenderChild() = default;

RenderChild::RenderChild(Limits limits) : limits_(limits) {}

RenderChild::~RenderChild() { end(); }

RenderChild::Failure RenderChild::start() {
  const std::optional<std::string>& helper = RenderHelper::path();
  if (!helper) return Failure::helperMissing;
  // The pixels' file can grow but never shrink, so no page the program has mapped
  // can be cut from under it.
  const int pixels = memfd_create("velquin-page", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (pixels < 0) return Failure::crashed;
  if (fcntl(pixels, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
    close(pixels);
    return Failure::crashed;
  }
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    close(pixels);
    return Failure::crashed;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
  posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pixels, 3);
  posix_spawn_file_actions_addclosefrom_np(&actions, 4);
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
    close(pixels);
    return spawned == ENOENT || spawned == EACCES ? Failure::helperMissing : Failure::crashed;
  }
  children.add(pid);
  pid_ = pid;
  socket_ = pair[0];
  pixels_ = pixels;
  return Failure::none;
}

bool RenderChild::growPixels(std::int64_t bytes) {
  if (bytes <= pixelsLength_) return true;
  if (ftruncate(pixels_, static_cast<off_t>(bytes)) != 0) return false;
  pixelsLength_ = bytes;
  return true;
}

const uchar* RenderChild::mappedPixels() {
  if (mappedLength_ != pixelsLength_) {
    unmapPixels();
    void* mapped = mmap(nullptr, static_cast<std::size_t>(pixelsLength_), PROT_READ | PROT_WRITE, MAP_SHARED, pixels_, 0);
    if (mapped == MAP_FAILED) return nullptr;
    mapped_ = static_cast<uchar*>(mapped);
    mappedLength_ = pixelsLength_;
  }
  return mapped_;
}

void RenderChild::unmapPixels() {
  if (mapped_ != nullptr) munmap(mapped_, static_cast<std::size_t>(mappedLength_));
  mapped_ = nullptr;
  mappedLength_ = 0;
}

void RenderChild::releasePixels(std::int64_t bytes) {
  if (mapped_ == nullptr) return;
  static const std::int64_t pageBytes = sysconf(_SC_PAGESIZE);
  const std::int64_t length = bytes >= mappedLength_ ? mappedLength_ : bytes / pageBytes * pageBytes;
  // On a shared mapping this only drops this process's pages; the file keeps them.
  if (length > 0) madvise(mapped_, static_cast<std::size_t>(length), MADV_DONTNEED);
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
  unmapPixels();
  if (pixels_ >= 0) {
    close(pixels_);
    pixels_ = -1;
  }
  pixelsLength_ = 0;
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

RenderChild::Failure RenderChild::sendRequest(const RenderProtocol::Request& request, int file) {
  const QByteArray message = RenderProtocol::encodeRequest(request);
  const int descriptors[] = {file};
  // A child that ended while it waited (its memory reclaimed by the system, say)
  // is replaced once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (pid_ == 0) {
      if (const Failure failure = start(); failure != Failure::none) return failure;
    }
    if (!growPixels(RenderProtocol::sharedBytesFor(request))) {
      end();
      return Failure::outOfMemory;
    }
    if (DescriptorPassing::send(socket_, message, descriptors)) return Failure::none;
    end();
  }
  return Failure::crashed;
}

RenderChild::Result RenderChild::render(const RenderProtocol::Request& request, const RenderStop& stop) {
  if (stop && stop()) return fail(Failure::stopped);
  // The child gets the open file, which it draws from whatever the name means
  // only to this process; once sent, this process's descriptor is not needed.
  const int file = openForChild(request.path);
  if (file < 0) return fail(Failure::unreadable);
  const Failure unsent = sendRequest(request, file);
  close(file);
  if (unsent != Failure::none) return fail(unsent);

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
  // The pixels are the child's work, in the file it shares: they are used where
  // they lie, until the next request.
  uchar* bits = const_cast<uchar*>(mappedPixels());
  if (bits == nullptr) {
    end();
    return fail(Failure::outOfMemory);
  }
  Page page;
  page.size = QSizeF(header.pageWidth, header.pageHeight);
  if (header.format == RenderProtocol::Format::pictures) {
    page.pictures = picturesIn(bits, header.pixelWidth);
    Result result;
    result.page = std::move(page);
    return result;
  }
  page.image = QImage(bits, header.pixelWidth, header.pixelHeight,
                      static_cast<qsizetype>(RenderProtocol::rowBytes(header.format, header.pixelWidth)),
                      header.format == RenderProtocol::Format::grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
  const int dotsPerMeter = static_cast<int>(std::lround(header.dotsPerInch / 0.0254));
  page.image.setDotsPerMeterX(dotsPerMeter);
  page.image.setDotsPerMeterY(dotsPerMeter);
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

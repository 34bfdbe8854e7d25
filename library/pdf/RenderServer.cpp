// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/RenderServer.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "library/pdf/DescriptorPassing.h"
#include "library/pdf/PageGeometry.h"
#include "library/pdf/PageRasterizer.h"
#include "library/pdf/RenderProtocol.h"
#include "library/pdf/SanitizerBuild.h"

namespace velquin::RenderServer {

namespace {

using RenderProtocol::ReplyHeader;
using RenderProtocol::Request;
using RenderProtocol::Status;

// What the abort handler may use: plain values set before any page is drawn.
int replyDescriptor = -1;
volatile std::sig_atomic_t replying = 0;
char outOfMemoryReply[RenderProtocol::kReplyHeaderBytes];

// The PDF library answers a failed allocation with abort(); errno still holds the
// allocator's ENOMEM then. The program hears why before the child ends.
extern "C" void answerAbort(int) {
  if (errno == ENOMEM && replying == 0 && replyDescriptor >= 0) {
    [[maybe_unused]] const ssize_t written = write(replyDescriptor, outOfMemoryReply, sizeof outOfMemoryReply);
  }
  std::signal(SIGABRT, SIG_DFL);
  std::raise(SIGABRT);
}

void prepareAbortAnswer(int out) {
  ReplyHeader header;
  header.status = Status::outOfMemory;
  const QByteArray bytes = RenderProtocol::encodeReplyHeader(header);
  std::memcpy(outOfMemoryReply, bytes.constData(), sizeof outOfMemoryReply);
  replyDescriptor = out;
  std::signal(SIGABRT, &answerAbort);
}

bool writeFully(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t sent = write(fd, data, size);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

void armCpuLimit(int secondsPerPage) {
  rusage usage{};
  rlimit limit{};
  if (getrusage(RUSAGE_SELF, &usage) != 0 || getrlimit(RLIMIT_CPU, &limit) != 0) return;
  const rlim_t used = static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1;
  limit.rlim_cur = used + static_cast<rlim_t>(secondsPerPage);
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max) limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_CPU, &limit);
}

// The same file, unchanged since it was opened.
bool sameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino && one.st_size == other.st_size &&
         one.st_mtim.tv_sec == other.st_mtim.tv_sec && one.st_mtim.tv_nsec == other.st_mtim.tv_nsec;
}

// One request and the descriptor of the file it is about, which is the caller's
// to close, with what the system says of that file. `ended` when the program
// closed its end between two requests; otherwise no request means that what came
// was not one.
struct Incoming {
  std::optional<Request> request;
  int file = -1;
  struct stat status {};
  bool ended = false;
};

// Reads the next request. Whatever came that is not a request with exactly one
// descriptor of an open regular file is refused, and every descriptor that came
// with it closed.
Incoming readRequest(int in) {
  Incoming incoming;
  std::vector<int> descriptors;
  std::uint32_t length = 0;
  const DescriptorPassing::Received head =
      DescriptorPassing::receive(in, reinterpret_cast<char*>(&length), sizeof length, descriptors);
  incoming.ended = head == DescriptorPassing::Received::ended;
  if (head == DescriptorPassing::Received::complete && length == RenderProtocol::kRequestBytes) {
    QByteArray payload(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (DescriptorPassing::receive(in, payload.data(), length, descriptors) == DescriptorPassing::Received::complete &&
        descriptors.size() == 1 && fstat(descriptors.front(), &incoming.status) == 0 &&
        S_ISREG(incoming.status.st_mode)) {
      incoming.request = RenderProtocol::decodeRequest(payload);
    }
  }
  if (incoming.request) {
    incoming.file = descriptors.front();
  } else {
    for (const int descriptor : descriptors) close(descriptor);
  }
  return incoming;
}

// The document whose pages are being drawn, opened once for all its consecutive
// requests. Every request brings a descriptor of its own: one of the file already
// open, unchanged, is closed and the open document serves; another file replaces
// the document. A document is opened through the child's own descriptor
// ("/proc/self/fd/M"), kept for as long as the document is, so that the name the
// PDF library holds stays that file's; a file that does not open is let go at once.
class OpenFile {
 public:
  OpenFile() = default;
  ~OpenFile() { forget(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // Takes `descriptor`, an open regular file of that `status`.
  PageRasterizer* pagesOf(int descriptor, const struct stat& status) {
    if (pages_ && sameFile(status, status_)) {
      close(descriptor);
      return pages_.get();
    }
    forget();
    pages_ = PageRasterizer::open(QStringLiteral("/proc/self/fd/%1").arg(descriptor));
    if (!pages_) {
      close(descriptor);
      return nullptr;
    }
    descriptor_ = descriptor;
    status_ = status;
    return pages_.get();
  }

 private:
  void forget() {
    pages_.reset();
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = -1;
  }

  std::unique_ptr<PageRasterizer> pages_;
  int descriptor_ = -1;
  struct stat status_ {};
};

bool answer(int out, const ReplyHeader& header) {
  replying = 1;
  const QByteArray bytes = RenderProtocol::encodeReplyHeader(header);
  const bool written = writeFully(out, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  replying = 0;
  return written;
}

// The shared memory file the pixels go into, mapped at its current length (the
// program grows it between requests, never shrinks it).
class SharedPixels {
 public:
  explicit SharedPixels(int fd) : fd_(fd) {}
  ~SharedPixels() { unmap(); }

  // The mapping when it holds `bytes`; nothing when the file is shorter.
  uchar* holding(std::int64_t bytes) {
    struct stat status {};
    if (fstat(fd_, &status) != 0 || status.st_size < bytes) return nullptr;
    if (status.st_size != size_) {
      unmap();
      void* mapped = mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
      if (mapped == MAP_FAILED) return nullptr;
      data_ = static_cast<uchar*>(mapped);
      size_ = status.st_size;
    }
    return data_;
  }

 private:
  void unmap() {
    if (data_ != nullptr) munmap(data_, static_cast<std::size_t>(size_));
    data_ = nullptr;
    size_ = 0;
  }

  int fd_;
  uchar* data_ = nullptr;
  std::int64_t size_ = 0;
};

// Answers a request for the page's pictures: their regions go into the shared
// file, the first kMostPictures of them.
bool listPictures(int out, PageRasterizer& pages, SharedPixels& shared, const Request& request, ReplyHeader header) {
  std::optional<std::vector<QRectF>> pictures = pages.pictures(request.pageIndex);
  if (!pictures) {
    header.status = Status::failed;
    return answer(out, header);
  }
  const auto count = static_cast<std::int32_t>(
      std::min<std::size_t>(pictures->size(), static_cast<std::size_t>(RenderProtocol::kMostPictures)));
  const std::int64_t bytes = count * RenderProtocol::kPictureRegionBytes;
  uchar* target = shared.holding(bytes);
  if (target == nullptr) {
    header.status = Status::tooLarge;
    return answer(out, header);
  }
  for (std::int32_t k = 0; k < count; ++k) {
    const QRectF& region = (*pictures)[static_cast<std::size_t>(k)];
    const double values[4] = {region.x(), region.y(), region.width(), region.height()};
    std::memcpy(target + k * RenderProtocol::kPictureRegionBytes, values, sizeof values);
  }
  header.status = Status::drawn;
  header.pixelWidth = count;
  header.byteCount = static_cast<std::uint64_t>(bytes);
  return answer(out, header);
}

bool draw(int out, OpenFile& document, SharedPixels& shared, const Incoming& incoming) {
  const Request& request = *incoming.request;
  ReplyHeader header;
  header.format = request.format;
  PageRasterizer* pages = document.pagesOf(incoming.file, incoming.status);
  if (pages == nullptr) {
    header.status = Status::unreadable;
    return answer(out, header);
  }
  const std::optional<QSizeF> size = pages->pageSize(request.pageIndex);
  if (!size || !(size->width() > 0) || !(size->height() > 0)) {
    header.status = Status::noPage;
    return answer(out, header);
  }
  header.pageWidth = size->width();
  header.pageHeight = size->height();
  if (request.format == RenderProtocol::Format::pictures) return listPictures(out, *pages, shared, request, header);
  const double scale = RenderProtocol::scaleFor(request, size->width(), size->height());
  const std::optional<QSize> pixels = PageGeometry::renderableSize(*size, scale);
  if (!pixels || !RenderLimits::fits(*pixels)) {
    header.status = Status::tooLarge;
    return answer(out, header);
  }
  const std::int64_t bytes = RenderProtocol::pixelBytes(request.format, pixels->width(), pixels->height());
  uchar* target = shared.holding(bytes);
  if (target == nullptr) {
    header.status = Status::tooLarge;
    return answer(out, header);
  }
  QImage image = pages->render(request.pageIndex, scale);
  if (image.isNull()) {
    header.status = Status::failed;
    return answer(out, header);
  }
  if (request.format == RenderProtocol::Format::grey) image = image.convertToFormat(QImage::Format_Grayscale8);
  const auto row = static_cast<std::size_t>(RenderProtocol::rowBytes(request.format, image.width()));
  if (static_cast<std::size_t>(image.bytesPerLine()) == row) {
    std::memcpy(target, image.constBits(), row * static_cast<std::size_t>(image.height()));
  } else {
    for (int y = 0; y < image.height(); ++y) {
      std::memcpy(target + row * static_cast<std::size_t>(y), image.constScanLine(y),
                  std::min(row, static_cast<std::size_t>(image.bytesPerLine())));
    }
  }
  header.status = Status::drawn;
  header.pixelWidth = image.width();
  header.pixelHeight = image.height();
  header.dotsPerInch = 72.0 * scale;
  header.byteCount = static_cast<std::uint64_t>(bytes);
  return answer(out, header);
}

}  // namespace

bool limitProcess(std::int64_t addressSpaceBytes) {
  const rlimit noCore{0, 0};
  bool limited = setrlimit(RLIMIT_CORE, &noCore) == 0;
  if (!kSanitizerBuild) {
    const rlimit space{static_cast<rlim_t>(addressSpaceBytes), static_cast<rlim_t>(addressSpaceBytes)};
    limited = setrlimit(RLIMIT_AS, &space) == 0 && limited;
  }
  return limited;
}

int serve(int in, int out, int pixels, int cpuSecondsPerPage) {
  prepareAbortAnswer(out);
  OpenFile document;
  SharedPixels shared(pixels);
  while (true) {
    const Incoming incoming = readRequest(in);
    if (incoming.ended) return 0;
    if (!incoming.request) return 1;
    armCpuLimit(cpuSecondsPerPage);
    try {
      if (!draw(out, document, shared, incoming)) return 0;
    } catch (const std::bad_alloc&) {
      ReplyHeader header;
      header.status = Status::outOfMemory;
      answer(out, header);
      return 3;
    }
  }
}

}  // namespace velquin::RenderServer

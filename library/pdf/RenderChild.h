// SPDX-License-Identifier: GPL-3.0-or-later
// One page-render child process (velquin-render) and the program's side of it.
//
// PDF pages are drawn in the child, never in the program: a page whose drawing
// needs gigabytes or never ends costs the child, which its limits end, and the
// program gets a Failure instead of running out of memory itself.
//
// The child is started by the first render() (and again by the first render()
// after it ended) with posix_spawn: a socket pair as its standard input and
// output, standard error on /dev/null, a shared memory file for the pixels as
// descriptor 3 (sealed so that it never shrinks), no other descriptor, default
// signal handling, and an empty environment (in a sanitizer build only the sanitizer's
// settings, with its RSS limit standing for the address-space limit). It limits
// itself to Limits::addressSpaceBytes of address space and
// Limits::cpuSecondsPerPage of CPU time per page, and serves any number of
// requests, so the pages of one document pay one start.
//
// render() opens the request's file itself (read-only, close-on-exec) and sends
// the child that open descriptor with the request (RenderProtocol), closing its
// own as soon as it is sent; the child draws from its descriptor and never opens
// a path of this process's, so a name that holds only here (QtFileName's
// "/proc/self/fd/N") draws as any other. A path that cannot be opened, or that is
// not a regular file, is Failure::unreadable before any child is asked; the
// child keeps a document open for the next request of the same file.
//
// render() then waits for the answer, at most Limits::wallTimePerPage, asking
// `stop` every few milliseconds; a stop or the time running out kills the child
// (SIGKILL) and reaps it before render() returns. Everything the child sends is checked (RenderProtocol::checkReply)
// before a pixel is read; a child that sends what it should not is killed. A
// drawn page's image lies in the shared memory file, reused from page to page: it
// stays valid, and may be drawn into, until the next render() or the
// RenderChild's end; copy it to keep it.
//
// releasePixels(bytes) lets this process's memory go of the first `bytes` bytes of
// the page's pixels (whole memory pages of them; all of them by default). They
// stay valid: touched again, they are read anew from the shared file. A caller
// done with rows, or with the page, holds none of their memory while it goes on
// or waits for the next page.
//
// end() kills a running child and reaps it; the destructor does the same. Every
// child still running when the process exits is killed then. A RenderChild is used
// by one thread at a time.
#pragma once

#include <sys/types.h>

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "library/pdf/RenderLimits.h"
#include "library/pdf/RenderProtocol.h"

namespace velquin {

class RenderChild {
 public:
  struct Limits {
    // What one render may take (RenderLimits), with room for the child's
    // libraries, its open document and the drawing's own state.
    std::int64_t addressSpaceBytes = RenderLimits::kMaxRenderBytes + 512LL * 1024 * 1024;
    int cpuSecondsPerPage = 30;
    std::chrono::milliseconds wallTimePerPage{60000};
  };

  enum class Failure {
    none,
    unreadable,     // the file cannot be opened, or the page is missing
    tooLarge,       // the page's bitmap passes what one render may take
    drawingFailed,  // the PDF library drew nothing
    outOfMemory,    // the drawing ran out of the child's memory
    timedOut,       // the drawing passed the CPU or wall-clock limit
    crashed,        // the child ended without an answer, or could not be started
    badReply,       // the child sent what no request allows
    stopped,        // `stop` asked for the end
    helperMissing,  // velquin-render is not installed
  };

  struct Page {
    QImage image;  // Format_RGB32 or Format_Grayscale8, carrying the drawing density
    QSizeF size;   // the displayed page size in points
    // For Format::pictures (no image): where the page draws images, fractions of
    // the displayed page within it.
    std::vector<QRectF> pictures;
  };

  struct Result {
    std::optional<Page> page;
    Failure failure = Failure::none;
  };

  RenderChild();
  explicit RenderChild(Limits limits);
  ~RenderChild();
  RenderChild(const RenderChild&) = delete;
  RenderChild& operator=(const RenderChild&) = delete;

  Result render(const RenderProtocol::Request& request, const RenderStop& stop = {});
  void releasePixels(std::int64_t bytes = std::numeric_limits<std::int64_t>::max());
  void end();

  // The running child's process id; 0 when none runs.
  pid_t processId() const { return pid_; }

  // The reason shown for a failure on page `pageIndex` (counted from 0).
  static std::string reason(Failure failure, int pageIndex);

 private:
  enum class Wait { done, ended, stopped, timedOut };

  Failure start();
  Failure sendRequest(const RenderProtocol::Request& request, int file);
  Wait receive(char* data, std::size_t size, std::chrono::steady_clock::time_point deadline, const RenderStop& stop);
  Failure failureOfEnd(Wait wait);
  Result fail(Failure failure);
  bool growPixels(std::int64_t bytes);
  const uchar* mappedPixels();
  void unmapPixels();

  Limits limits_;
  pid_t pid_ = 0;
  int socket_ = -1;
  int pixels_ = -1;
  std::int64_t pixelsLength_ = 0;
  uchar* mapped_ = nullptr;
  std::int64_t mappedLength_ = 0;
};

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/ChildPageRenderer.h"

#include <cmath>
#include <limits>

#include "library/images/ImageLoader.h"

namespace velquin {

ChildPageRenderer::ChildPageRenderer(RenderChild::Limits limits) : limits_(limits) {}

ChildPageRenderer::~ChildPageRenderer() { end(); }

// When none is idle, a new child is created under the lock; after end() the caller gets nothing,
// which thumbnail turns into no image.
std::unique_ptr<RenderChild> ChildPageRenderer::take() {
  const std::lock_guard lock(mutex_);
  if (ended_) return nullptr;
  if (idle_.empty()) return std::make_unique<RenderChild>(limits_);
  std::unique_ptr<RenderChild> child = std::move(idle_.back());
  idle_.pop_back();
  return child;
}

// After end() the child is destroyed rather than kept, and the lock is released first so that its
// teardown does not block other callers.
void ChildPageRenderer::giveBack(std::unique_ptr<RenderChild> child) {
  std::unique_lock lock(mutex_);
  if (ended_) {
    lock.unlock();
    child.reset();
    return;
  }
  idle_.push_back(std::move(child));
}

// The idle children are moved out under the lock and destroyed when `ending` leaves scope, after
// the lock is released; busy ones die in giveBack.
void ChildPageRenderer::end() {
  std::vector<std::unique_ptr<RenderChild>> ending;
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    ending.swap(idle_);
  }
}

std::optional<QImage> ChildPageRenderer::thumbnail(const QString& path, SupportedFileKind kind, int pageIndex,
                                                   double maxPixelSize, const RenderStop& stop) {
  if (!std::isfinite(maxPixelSize) || maxPixelSize < 1) return std::nullopt;
  try {
    // An image whose size does not fit an int goes on and gets nothing at the next check, since it
    // is not a PDF.
    if (kind == SupportedFileKind::image && maxPixelSize <= std::numeric_limits<int>::max()) {
      return ImageLoader::load(path, pageIndex, static_cast<int>(maxPixelSize));
    }
    if (kind != SupportedFileKind::pdf || pageIndex < 0) return std::nullopt;
    std::unique_ptr<RenderChild> child = take();
    if (!child) return std::nullopt;
    const RenderProtocol::Request request{path, pageIndex, maxPixelSize, std::numeric_limits<double>::infinity(),
                                          RenderProtocol::Format::rgb32};
    const RenderChild::Result drawn = child->render(request, stop);
    std::optional<QImage> image;
    // copy() makes a deep copy, so the image outlives the child's buffer; if render throws, the
    // unwinding destroys the child instead of returning it to idle.
    if (drawn.page) image = drawn.page->image.copy();
    giveBack(std::move(child));
    return image;
  } catch (...) {
    // Whatever the failure (a damaged image, memory running out), no image.
  }
  return std::nullopt;
}

}  // namespace velquin

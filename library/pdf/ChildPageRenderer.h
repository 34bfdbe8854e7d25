// SPDX-License-Identifier: GPL-3.0-or-later
// Page previews and thumbnails with every PDF page drawn in a render child.
//
// thumbnail() answers as PageRenderer::thumbnail does (a PDF page scaled so that
// its long side is `maxPixelSize`, an image frame reduced to at most that, nothing
// for other kinds or on any failure), but a PDF page is drawn by a RenderChild of
// this renderer's: an idle one when there is one, else a new one, which then
// serves later pages too. A render that `stop` ends, or that its child's limits
// end, kills that child and gives nothing. The image returned is the caller's own.
//
// end() kills the idle children at once and every busy one as soon as its render
// returns (its owner stops that render through `stop`); later calls draw nothing.
// The destructor ends too. thumbnail() may be called from several threads at
// once, each call using a child of its own.
#pragma once

#include <QImage>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "library/documents/SupportedFileKind.h"
#include "library/pdf/RenderChild.h"
#include "library/pdf/RenderLimits.h"

namespace velquin {

class ChildPageRenderer {
 public:
  explicit ChildPageRenderer(RenderChild::Limits limits = {});
  ~ChildPageRenderer();
  ChildPageRenderer(const ChildPageRenderer&) = delete;
  ChildPageRenderer& operator=(const ChildPageRenderer&) = delete;

  std::optional<QImage> thumbnail(const QString& path, SupportedFileKind kind, int pageIndex, double maxPixelSize,
                                  const RenderStop& stop = {});
  void end();

 private:
  std::unique_ptr<RenderChild> take();
  void giveBack(std::unique_ptr<RenderChild> child);

  RenderChild::Limits limits_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<RenderChild>> idle_;
  bool ended_ = false;
};

}  // namespace velquin

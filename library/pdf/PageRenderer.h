// SPDX-License-Identifier: GPL-3.0-or-later
// Renders PDF pages into white bitmaps and makes page and frame thumbnails.
//
// openDocument() opens a PDF for rendering (antialiased text and graphics on white
// paper); nothing when it cannot be opened. Every caller opens its own document;
// documents are never shared between threads.
//
// render() draws the page as displayed (its rotation applied, its crop box
// filling the bitmap) at `scale` pixels per point, or at the automatic scale
// without one; the bitmap is PageGeometry::renderPixelSize() of the rotated size,
// Format_RGB32, and carries the rendering density. A page with a zero width or
// height, a bitmap over the pixel limit or over what RenderLimits lets one render
// take, a render that `stop` ended, or a failed render gives a null image.
//
// thumbnail() gives, for a PDF, page `pageIndex` scaled so that its long side is
// `maxPixelSize` (enlarging small pages), nothing for a locked document; for an
// image, frame `pageIndex` reduced to at most `maxPixelSize` on its long side,
// never enlarged; nothing for other kinds. image() renders a PDF page at `scale`
// or loads an image frame at full size. A PDF page drawing is ended by `stop`.
// Neither ever throws: a failure of any kind, memory included, gives nothing.
#pragma once

#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <poppler-qt6.h>

#include "library/documents/SupportedFileKind.h"
#include "library/pdf/RenderLimits.h"

namespace velquin::PageRenderer {

std::unique_ptr<Poppler::Document> openDocument(const QString& path);

QImage render(const Poppler::Page& page, std::optional<double> scale = std::nullopt, const RenderStop& stop = {});

std::optional<QImage> thumbnail(const QString& path, SupportedFileKind kind, int pageIndex, double maxPixelSize,
                                 const RenderStop& stop = {});

std::optional<QImage> image(const QString& path, SupportedFileKind kind, int pageIndex, double scale,
                             const RenderStop& stop = {});

}  // namespace velquin::PageRenderer

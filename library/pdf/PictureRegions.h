// SPDX-License-Identifier: GPL-3.0-or-later
// Where a PDF page draws pictures.
//
// find() runs the page's content (its forms, patterns and annotations included)
// through the PDF library without drawing it, and gives the rectangle of every
// image the page draws, as fractions of the displayed page (its crop box turned
// by its rotation), origin at the top left: the bounds of the image's square
// under its transform, cut to the clip in force and to the page. Images that
// fall wholly outside the page or its clip give none. Image data is never
// decoded, so the cost is that of reading the page's content. A page that does
// not exist gives nothing; `stop` ends the reading early, with what was found by
// then. Called in the render child, where the page's content is read under its
// limits.
#pragma once

#include <QRectF>

#include <optional>
#include <vector>

#include "library/pdf/RenderLimits.h"

class PDFDoc;

namespace velquin::PictureRegions {

std::optional<std::vector<QRectF>> find(PDFDoc& document, int pageIndex, const RenderStop& stop = {});

}  // namespace velquin::PictureRegions

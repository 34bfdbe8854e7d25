// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures drawn on a PDF page that has a text layer, recognised.
//
// A page's text layer holds only the text the page types; a screenshot or a
// photo of a document pasted onto it is pixels, and what it shows is read the
// way a scanned page is.
//
// recognize() asks `child` where page `index` of the file at `path` draws images
// (RenderProtocol::Format::pictures). Images smaller than kSmallestSide points
// on either side hold no line of text worth reading (rules, bullets, logos) and
// are left out; with none left it gives nothing and the page is not drawn.
// Otherwise the page is drawn in grey at the automatic scale (drawnInGrey) and
// recognised at its drawing density: the whole page when its pictures cover at
// least kWholePageShare of it, else each picture's region on its own (regions
// that overlap, taken with a margin of kMargin points, are read as one), top to
// bottom. Of the detections recognition finds, those with boxes none of which
// lies over a picture are left out: printed text that the text layer already
// holds is not found twice (a detection without a box is kept). Boxes are fractions of the displayed page; the texts of the
// readings are joined by "\n\n" and the ranges index that joined text. A page
// whose pictures cannot be listed or drawn fails as a scanned page that cannot be
// drawn does (AnalysisError: unreadable, with the reason); recognition errors
// pass through.
//
// drawnInGrey() is the page's grey values drawn by `child` at the automatic
// scale, carrying the drawing density; the image shares the child's buffer and
// stays valid until the child's next render. Pages drawn at once are drawn one
// after another: however the page workers' pages fall, at most one child holds
// a colour page.
#pragma once

#include <QImage>
#include <QString>

#include <optional>

#include "library/ocr/TextRecognizer.h"
#include "library/pdf/RenderChild.h"

namespace velquin::PagePictures {

inline constexpr double kSmallestSide = 12.0;
inline constexpr double kWholePageShare = 0.5;
inline constexpr double kMargin = 4.0;

std::optional<TextRecognizer::Recognition> recognize(const QString& path, int index, RenderChild& child,
                                                     const TextRecognizer::DetectFunction& detect);

QImage drawnInGrey(const QString& path, int index, RenderChild& child);

}  // namespace velquin::PagePictures

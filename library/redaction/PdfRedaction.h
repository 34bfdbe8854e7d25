// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the redacted copy of a PDF document as one flattened raster image per
// page.
//
// The original is opened through Poppler (failure → AnalysisError::unreadable) and
// checked for a lock (→ AnalysisError::passwordProtected) before any file exists.
// The copy is then created exclusively at the target (failure → FileError
// fileWriteUnknown) and filled page by page: the page's displayed size in points
// (crop box turned by its rotation), the boxes of the findings on that page, a
// render on white at min(maxPixelSide / longer side, renderResolution / 72) pixels
// per point, the boxes burnt in without alpha, a JPEG encode at quality 90 whose
// bytes become the page image, and the page appended to the file at once. Pages
// are drawn in render children (RenderChild), never in this process, one child per
// page worker (up to PageWorkers::count()) serving all that worker's pages, each
// worker holding at most one received page at a time and letting its pixels go
// band by band as they are encoded (RenderChild::releasePixels), so this
// process's memory does not grow with the pages; pages are appended strictly in page
// order, so the copy's bytes are those of rendering the pages one after another;
// only the encoded pages of a small reorder window wait, and no appended page's
// bytes are kept. The first page in page order that cannot be drawn (its child
// killed by its limits included), boxed or encoded deletes the partial file and
// throws AnalysisError::unreadable with the reason; a write failure deletes it and
// throws FileError. A stop (Redactor::stopAll) kills the children at once. The
// copy has no text layer, fonts, links, annotations, outline or metadata other
// than its creator "Velquin".
#pragma once

#include <QImage>
#include <QByteArray>

#include <filesystem>
#include <vector>

#include "library/documents/AnalyzedDocument.h"
#include "library/documents/Finding.h"
#include "library/images/JpegEncoder.h"

namespace velquin::Redactor {

inline constexpr double renderResolution = 300.0;
inline constexpr double maxPixelSide = 5000.0;
inline constexpr int flattenedJpegQuality = 90;

void redactPDF(const AnalyzedDocument& document, const std::vector<Finding>& findings,
               const std::filesystem::path& target);

// Pixels per point for a page of width × height points.
double renderScale(double width, double height);

// The image as JPEG bytes at quality 90, in RGB, with no text keys and no colour
// profile (only the JFIF header); empty on failure. rowsEncoded as JpegEncoder
// describes.
QByteArray flattenAsJPEG(const QImage& image, const JpegEncoder::RowsEncoded& rowsEncoded = {});

}  // namespace velquin::Redactor

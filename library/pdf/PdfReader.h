// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a PDF into one page draft per page.
//
// analyzePDF() opens its own document and fails with AnalysisError: unreadable
// when the file cannot be opened as a PDF or any page cannot be fetched (a page is
// never skipped, so draft i is always page i), passwordProtected when it is locked
// (tested before anything else), noPages when it has no page. Before each page the
// progress callback, when given, gets (page index, page count). It is
// openForAnalysis() followed by readPage() for every page, one after the other;
// callers that read pages on several threads use the two directly, with one open
// document per thread.
//
// readPage() reads page `index` of an open document of the file at `path`: a page
// whose text layer has at least kTextLayerThreshold non-whitespace characters
// keeps it (pdfTextPage), and the pictures it draws are recognised as well
// (PagePictures): their text follows the layer's after a blank line, their
// detections follow the layer's, boxed on the page as a scanned page's are,
// except those lying under a detection of the layer (the same value read
// again). Any other page is rendered by `child` and recognised (ocrPage). Page
// sizes are the displayed crop box in points; boxes are fractions of it. The
// child is started by the first page that needs it: a text page's pictures are
// listed by the child without drawing the page, and only a page that draws
// pictures is drawn.
//
// pdfTextPage() runs `detect` over the text layer and boxes each detection per
// text line it covers. ocrPage() has `child` draw the page, in grey, at the
// automatic scale (a page that cannot be drawn, its child killed by its limits
// included, is unreadable, with the reason) and recognises it at 72 * scale dpi;
// recognition errors pass through unchanged. After OcrEngine::stopAll() the
// drawing child is killed and the page ends with WorkStopped, as its recognition
// does.
//
// nonWhitespaceCharacterCount() counts the user-perceived characters (grapheme
// clusters) whose first code point is not white space (no-break space included).
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <poppler-qt6.h>
#include <vector>

#include "library/documents/AnalyzedPageDraft.h"
#include "library/pdf/PdfTextLayer.h"
#include "library/pdf/RenderChild.h"
#include "library/ocr/TextRecognizer.h"

namespace velquin::PdfReader {

inline constexpr int kTextLayerThreshold = 10;

using Progress = std::function<void(int pageIndex, int pageCount)>;

std::vector<AnalyzedPageDraft> analyzePDF(const QString& path, const TextRecognizer::DetectFunction& detect,
                                          const Progress& progress = {});

std::unique_ptr<Poppler::Document> openForAnalysis(const QString& path);

AnalyzedPageDraft readPage(const Poppler::Document& document, const QString& path, int index, RenderChild& child,
                           const TextRecognizer::DetectFunction& detect);

AnalyzedPageDraft pdfTextPage(const PdfTextLayer& layer, QSizeF pageSize,
                              const TextRecognizer::DetectFunction& detect);

AnalyzedPageDraft ocrPage(const Poppler::Page& page, const QString& path, RenderChild& child,
                          const TextRecognizer::DetectFunction& detect);

int nonWhitespaceCharacterCount(const QString& text);

}  // namespace velquin::PdfReader

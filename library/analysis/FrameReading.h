// SPDX-License-Identifier: GPL-3.0-or-later
// The page of one decoded image frame: its pixel size, and the text and boxes that
// recognition finds on it.
//
// readFrame(frame, detect, pixelBudget, workers, bandProgress): a frame of at most
// `pixelBudget` pixels is read whole (TextRecognizer::recognize). A larger one is
// read in the overlapping bands of FrameBands::layoutOf. The bands are recognised
// on up to `workers` threads (PageWorkers::forEachInOrder), each holding only its
// band's engine picture while the frame's pixels are shared; `bandProgress(i, n)`
// is called on the calling thread before band i's lines are taken. The bands'
// lines are merged (FrameBands::merged) and assembled as one page
// (TextRecognizer::assemble over orderedLines), so detection sees the frame's text
// as a whole: a value that a band edge cuts is found whole, and a value in the
// rows two bands share is found once. The first failing band's error is thrown.
#pragma once

#include <QImage>

#include <cstdint>
#include <functional>

#include "library/documents/AnalyzedPageDraft.h"
#include "library/ocr/TextRecognizer.h"

namespace velquin {

using BandProgress = std::function<void(int bandIndex, int bandCount)>;

AnalyzedPageDraft readFrame(const QImage& frame, const TextRecognizer::DetectFunction& detect,
                            std::int64_t pixelBudget, int workers, const BandProgress& bandProgress = {});

}  // namespace velquin

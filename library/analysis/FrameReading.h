// SPDX-License-Identifier: GPL-3.0-or-later
// The page of one decoded image frame: its pixel size, and the text and boxes that
// recognition finds on it.
//
// readFrame(frame, detect, pixelBudget, workers, bandProgress): a frame of at most
// `pixelBudget` pixels is read whole (TextRecognizer::recognize). A larger one is
// turned to grey on white first (EngineImage::greyOnWhite), its colour pixels let
// go (the frame is handed over, so the largest picture is held once, in grey),
// its declared density kept; the turn that stands its text upright is judged first on a reduced copy
// (FrameOrientation), and the frame is read in the overlapping bands of
// FrameBands::layoutOf cut across its upright view, each band read upright
// without a turn of its own. The turn, the bands and the regions read again use
// the band engines (EngineUse::band: fewer languages, so that eight of them fit
// the memory budget of the largest picture). The bands are recognised
// on up to `workers` threads (PageWorkers::forEachInOrder), each holding only its
// band's picture while the frame's pixels are shared; `bandProgress(i, n)`
// is called on the calling thread before band i's lines are taken. The bands'
// lines are merged (FrameBands::merged); the lines that an edge cut and no band
// holds whole, and the letters that reach across the rows two bands share
// (FrameBands::crossingLetters, found by each band's worker), are read again
// whole on the calling thread (FrameBands::rereadRegions; a region whose letters
// stand over 64 pixels high is shrunk to that first), and all are put in reading order in the
// upright view and assembled as one page (TextRecognizer::assemble over
// orderedLines), boxes in fractions of the frame as stored. So detection sees the
// frame's text as a whole: a value that a band edge cuts is found whole, and a
// value in the rows two bands share is found once. The band engines left idle
// are ended once the frame is read (OcrEnginePool::releaseIdleEngines) and their
// memory handed back (PageWorkers::returnFreedMemory), so they never sit beside
// the redaction of the picture. The first failing band's error
// is thrown.
#pragma once

#include <QImage>

#include <cstdint>
#include <functional>

#include "library/documents/AnalyzedPageDraft.h"
#include "library/ocr/TextRecognizer.h"

namespace velquin {

using BandProgress = std::function<void(int bandIndex, int bandCount)>;

AnalyzedPageDraft readFrame(QImage frame, const TextRecognizer::DetectFunction& detect,
                            std::int64_t pixelBudget, int workers, const BandProgress& bandProgress = {});

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// Turns one file into an AnalyzedDocument: its kind, every page's text, the
// detections on each page with their boxes where the reader can place them, and
// finding ids numbered through the whole document.
//
// analyzeSynchronously() works on the calling thread:
//   1. the kind (FileKinds::forPath), then the content type (FileKinds::contentTypeOf),
//      both before anything is read; either missing → AnalysisError::unsupportedType;
//   2. the pages by kind:
//      image        one page per frame; size = the upright decoded pixel size;
//                   text and boxes from text recognition (readFrame). The frames
//                   are decoded one after another through a single FrameSequence
//                   and recognised by the page workers, each holding only its own
//                   frame. With more than one frame, the progress callback gets
//                   page i of n before frame i's page is taken, and a frame of
//                   more than `framePixelBudget` pixels is read band after band
//                   by its worker. A single frame of more than `framePixelBudget`
//                   pixels is read in bands by up to FrameBands::kMaxBandWorkers
//                   page workers (PageWorkers::countUpTo), and the callback
//                   gets band i of n of page 0 of 1 before band i is taken.
//      pdf          one page per PDF page (PdfReader::readPage), read by the page
//                   workers, each with its own open document; the callback gets
//                   page i of n before page i's draft is taken, a one-page document
//                   included.
//      text         one page: readText(), detections without boxes.
//      word         one page: the plain text of loadWordDocument(); picture count
//                   wordImageCount().
//      spreadsheet  one page per worksheet (Spreadsheet::read), label = the sheet's
//                   name; picture count Spreadsheet::imageCount().
//      Pages of text, word and spreadsheet files have size zero and no boxes.
//   3. ids 0, 1, 2, ... page by page, within a page in the detection engine's order.
// Any failure ends the analysis with its error; there is no partial document.
// Pages and frames are read on up to PageWorkers::count() threads and taken in
// page order, so the document, the progress calls (always on the calling thread)
// and the error (that of the first failing page in page order) are exactly those
// of reading the pages one after another.
//
// analyze() runs analyzeSynchronously() on a detached worker thread and returns its
// future (which never blocks in its destructor). The callback runs on that worker.
// A started analysis cannot be cancelled, only stopped for the end of the process:
// after stopAll() every analysis under way ends at its next check, and every later
// analysis at its start, with WorkStopped (StopCheck.h). A text, word or
// spreadsheet file is checked between the parts and every few thousand rows of a
// workbook; a PDF or an image between its pages or frames, between the bands of a
// frame and between the detectors of a page's text; their recognition stops with
// it (OcrEngine::stopAll) at its next word, and a child drawing a page is killed.
// Every worker has ended when the analysis throws. It cannot be undone.
#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>

#include "library/analysis/FrameBands.h"
#include "library/detection/Detection.h"
#include "library/documents/AnalyzedDocument.h"

namespace velquin {

class DocumentAnalyzer {
 public:
  // Where the reading stands at a progress call: page `pageIndex` of `pageCount`
  // is taken next; for a page read in bands, band `bandIndex` of `bandCount` of it
  // (`bandCount` 0 for a page read whole).
  struct Step {
    int pageIndex = 0;
    int pageCount = 0;
    int bandIndex = 0;
    int bandCount = 0;

    friend bool operator==(const Step&, const Step&) = default;
  };
  using Progress = std::function<void(const Step& step)>;

  DocumentAnalyzer() = default;
  explicit DocumentAnalyzer(DetectionOptions options) : options(std::move(options)) {}

  std::future<AnalyzedDocument> analyze(const std::filesystem::path& url,
                                        Progress progress = {}) const;

  AnalyzedDocument analyzeSynchronously(const std::filesystem::path& url,
                                        const Progress& progress = {}) const;

  static QString readText(const std::filesystem::path& url);

  static void stopAll();
  static bool isStopping();

  DetectionOptions options;
  // Frames with more pixels are read in bands (FrameBands).
  std::int64_t framePixelBudget = FrameBands::kPixelBudget;
};

}  // namespace velquin

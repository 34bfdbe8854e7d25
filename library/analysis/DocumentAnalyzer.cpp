// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/analysis/DocumentAnalyzer.h"

#include <atomic>
#include <memory>
#include <thread>

#include "library/detection/DetectionEngine.h"
#include "library/documents/AnalysisError.h"
#include "library/documents/AnalyzedPageDraft.h"
#include "library/documents/FileKinds.h"
#include "library/documents/QtFileName.h"
#include "library/analysis/FrameReading.h"
#include "library/analysis/OrderedFrames.h"
#include "library/analysis/PageWorkers.h"
#include "library/analysis/TextFileReader.h"
#include "library/pdf/PdfReader.h"
#include "library/ocr/OcrEngine.h"
#include "library/ocr/TextRecognizer.h"
#include "library/office/SpreadsheetReading.h"
#include "library/office/WordDocument.h"
#include "library/office/WordLinkTexts.h"

namespace velquin {

namespace {

// This flag is local to this file, and nothing here clears it, so once stopAll() sets it every
// later analysis stops at its first check.
std::atomic<bool> stopping{false};

// The stop of stopAll().
const StopCheck& analysisStop() {
  // Built once and returned by reference, so every reader and detector polls the same function.
  static const StopCheck stop = &DocumentAnalyzer::isStopping;
  return stop;
}

// pictureCount stays 0 for image, pdf and text files; only the word and spreadsheet paths set it.
struct Drafts {
  std::vector<AnalyzedPageDraft> pages;
  std::int64_t pictureCount = 0;
};

TextRecognizer::DetectFunction detector(const DetectionOptions& options) {
  // The engine is built once from the options and moved into the closure, so all frames or pages
  // of one document use that one engine; each call passes the shared stop check on.
  return [engine = DetectionEngine(options)](std::u16string_view text, TextOrigin origin,
                                             const ReadAgainstShape& readAgainstShape) {
    return engine.detect(text, origin, analysisStop(), readAgainstShape);
  };
}

// A page without geometry: size zero, every detection without boxes.
AnalyzedPageDraft unlocatedDraft(const DetectionOptions& options, TextSource source,
                                 QString text) {
  // Checked before scanning, so a stop requested while the text was being read takes effect before
  // detection starts.
  throwIfStopped(analysisStop());
  AnalyzedPageDraft draft;
  draft.source = source;
  const std::u16string_view view(reinterpret_cast<const char16_t*>(text.constData()),
                                 static_cast<std::size_t>(text.size()));
  // Detection runs over a view of text before the string is moved into the draft, so the view
  // stays valid for the whole loop.
  for (Detection& detection : DetectionEngine(options).detect(view, TextOrigin::typed, analysisStop())) {
    draft.located.push_back(LocatedDetection{std::move(detection), {}});
  }
  draft.text = std::move(text);
  return draft;
}

// Frames are decoded one after another and recognised by the page workers, each
// worker holding only the frame it recognises; a single frame over the budget has
// its bands read by the page workers instead.
Drafts imageDrafts(const std::filesystem::path& url, const DetectionOptions& options, std::int64_t pixelBudget,
                   const DocumentAnalyzer::Progress& progress) {
  const QtFileName name(url);
  OrderedFrames frames(name.text());
  const int count = frames.count();
  const TextRecognizer::DetectFunction detect = detector(options);
  Drafts drafts;
  // A single frame gets up to FrameBands::kMaxBandWorkers band workers and reports band progress
  // as page 0 of 1; several frames are instead spread across the page workers.
  if (count == 1) {
    const auto bandProgress = [&](int band, int bands) {
      if (progress) progress({0, 1, band, bands});
    };
    const int bandWorkers = PageWorkers::countUpTo(FrameBands::kMaxBandWorkers);
    drafts.pages.push_back(readFrame(frames.frame(0), detect, pixelBudget, bandWorkers, bandProgress));
    return drafts;
  }
  // The first callback builds one reader per worker, the second is given each index for the stop
  // check and progress report, and the third appends each finished draft in the order it receives
  // them.
  PageWorkers::forEachInOrder(
      count, PageWorkers::count(),
      [&](int) {
        return [&](int index) {
          throwIfStopped(analysisStop());
          // Each frame gets one band worker, because the frames themselves are already read in
          // parallel.
          return readFrame(frames.frame(index), detect, pixelBudget, 1);
        };
      },
      [&](int index) {
        throwIfStopped(analysisStop());
        if (progress) progress({index, count});
      },
      [&](int, AnalyzedPageDraft draft) { drafts.pages.push_back(std::move(draft)); });
  return drafts;
}

// Pages are read by the page workers, each with its own open document and render
// child; the first worker takes over the document opened here to check the file.
std::vector<AnalyzedPageDraft> pdfDrafts(const std::filesystem::path& url, const DetectionOptions& options,
                                         const DocumentAnalyzer::Progress& progress) {
  const QtFileName name(url);
  const QString& path = name.text();
  std::unique_ptr<Poppler::Document> opened = PdfReader::openForAnalysis(path);
  const int count = opened->numPages();
  const TextRecognizer::DetectFunction detect = detector(options);
  std::vector<AnalyzedPageDraft> drafts;
  PageWorkers::forEachInOrder(
      count, PageWorkers::count(),
      [&](int worker) {
        // opened is empty after worker 0 moves it out, so the factory for worker 0 must be called
        // only once.
        std::unique_ptr<Poppler::Document> document =
            worker == 0 ? std::move(opened) : PdfReader::openForAnalysis(path);
        // Each reader owns its document and its RenderChild, so no two workers share either;
        // detect and path are captured by reference from this function's frame.
        return [&detect, &path, document = std::move(document), child = std::make_unique<RenderChild>()](int index) {
          throwIfStopped(analysisStop());
          return PdfReader::readPage(*document, path, index, *child, detect);
        };
      },
      [&](int index) {
        throwIfStopped(analysisStop());
        if (progress) progress({index, count});
      },
      [&](int, AnalyzedPageDraft draft) { drafts.push_back(std::move(draft)); });
  return drafts;
}

Drafts wordDrafts(const std::filesystem::path& url, const QString& contentType,
                  const DetectionOptions& options) {
  Drafts drafts;
  // A word document becomes one page holding its whole review text; its pictures are counted by a
  // separate read of the file.
  drafts.pages.push_back(unlocatedDraft(options, TextSource::document,
                                        reviewText(loadWordDocument(url, contentType))));
  drafts.pictureCount = wordImageCount(url, contentType);
  return drafts;
}

Drafts spreadsheetDrafts(const std::filesystem::path& url, const DetectionOptions& options) {
  Drafts drafts;
  // Each sheet becomes its own page, labelled with the sheet name, in the order Spreadsheet::read
  // returns them; the stop check is passed into the reader.
  for (Spreadsheet::SheetText& sheet : Spreadsheet::read(url, analysisStop())) {
    AnalyzedPageDraft draft = unlocatedDraft(options, TextSource::cells, std::move(sheet.text));
    draft.label = std::move(sheet.name);
    drafts.pages.push_back(std::move(draft));
  }
  drafts.pictureCount = Spreadsheet::imageCount(url);
  return drafts;
}

// Numbers the findings 0, 1, 2, ... through the whole document.
std::vector<AnalyzedPage> numberedPages(std::vector<AnalyzedPageDraft> drafts) {
  std::vector<AnalyzedPage> pages;
  pages.reserve(drafts.size());
  std::int64_t nextID = 0;
  // page.index is the position in drafts and nextID runs across all pages: with two findings on
  // page 0 and one on page 1, the IDs are 0, 1 and 2, the last with page index 1.
  for (std::size_t position = 0; position < drafts.size(); ++position) {
    AnalyzedPageDraft& draft = drafts[position];
    AnalyzedPage page;
    page.index = static_cast<std::int64_t>(position);
    page.label = std::move(draft.label);
    page.size = draft.size;
    page.source = draft.source;
    page.text = std::move(draft.text);
    for (LocatedDetection& located : draft.located) {
      page.findings.push_back(Finding{nextID++, page.index, std::move(located.detection),
                                      std::move(located.boxes)});
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

}  // namespace

// Stops both the readers that poll analysisStop() and the OCR engine; no call in this file clears
// the flag again.
void DocumentAnalyzer::stopAll() {
  stopping.store(true);
  OcrEngine::stopAll();
}

bool DocumentAnalyzer::isStopping() { return stopping.load(); }

// The qualified name calls the free function, not this member, which would otherwise call itself.
QString DocumentAnalyzer::readText(const std::filesystem::path& url) {
  return velquin::readText(url);
}

AnalyzedDocument DocumentAnalyzer::analyzeSynchronously(const std::filesystem::path& url,
                                                        const Progress& progress) const {
  throwIfStopped(analysisStop());
  // Both the kind and the content type must be known; if either is missing, unsupportedType is
  // thrown before any reading starts.
  const std::optional<SupportedFileKind> kind = FileKinds::forPath(url);
  if (!kind) throw AnalysisError::unsupportedType();
  const std::optional<QString> contentType = FileKinds::contentTypeOf(url);
  if (!contentType) throw AnalysisError::unsupportedType();

  Drafts drafts;
  // Image, word and spreadsheet replace the whole Drafts, while pdf and text fill only pages and
  // leave pictureCount at 0.
  switch (*kind) {
    case SupportedFileKind::image:
      drafts = imageDrafts(url, options, framePixelBudget, progress);
      break;
    case SupportedFileKind::pdf:
      drafts.pages = pdfDrafts(url, options, progress);
      break;
    case SupportedFileKind::text:
      drafts.pages.push_back(unlocatedDraft(options, TextSource::plainText, readText(url)));
      break;
    case SupportedFileKind::word:
      drafts = wordDrafts(url, *contentType, options);
      break;
    case SupportedFileKind::spreadsheet:
      drafts = spreadsheetDrafts(url, options);
      break;
  }

  // The document is built only after its reader has returned, so a stop or read error thrown above
  // leaves no partial document.
  AnalyzedDocument document;
  document.url = url;
  document.kind = *kind;
  document.contentType = *contentType;
  document.pages = numberedPages(std::move(drafts.pages));
  document.embeddedImageCount = drafts.pictureCount;
  return document;
}

std::future<AnalyzedDocument> DocumentAnalyzer::analyze(const std::filesystem::path& url,
                                                        Progress progress) const {
  auto promise = std::make_shared<std::promise<AnalyzedDocument>>();
  std::future<AnalyzedDocument> future = promise->get_future();
  // The analyzer, url and progress are copied into the detached thread so it does not depend on
  // the caller's objects; the promise is shared so the returned future stays valid.
  std::thread([analyzer = *this, url, progress = std::move(progress), promise]() {
    try {
      // Any exception, including the one a stop raises, is stored in the future and rethrown by
      // its get().
      promise->set_value(analyzer.analyzeSynchronously(url, progress));
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  }).detach();
  return future;
}

}  // namespace velquin

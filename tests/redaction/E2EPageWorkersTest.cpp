// SPDX-License-Identifier: GPL-3.0-or-later
// Multi-page documents read by one page worker and by eight give the same
// analysed document, the same progress calls, the same copy byte for byte and the
// same error; a page that fails in the middle leaves nothing behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <cstdlib>
#include <set>

#include "library/analysis/DocumentAnalyzer.h"
#include "library/documents/AnalysisError.h"
#include "library/images/ImageWriter.h"
#include "library/ocr/OcrEnginePool.h"
#include "library/redaction/Redactor.h"
#include "tests/redaction/E2EHarness.h"
#include "tests/redaction/E2EScratch.h"
#include "tests/support/E2EPdfMaker.h"
#include "tests/support/E2ETestSupport.h"

namespace velquin {
namespace {

using namespace velquin::testing;

// This registers the environment with gtest during static initialisation, before any test runs.
// The constant exists only so the call is made.
const ::testing::Environment* const gui =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

QStringList linesOfPage(int page) {
  // Each page adds a numbered line after the planted lines, so pages differ in text. Page 0 ends
  // with "Pagina 1 di prova".
  return plantedLines() << QStringLiteral("Pagina %1 di prova").arg(page + 1);
}

PdfPage textPage(int page) {
  PdfPage pdfPage;
  for (const QString& line : linesOfPage(page)) pdfPage.lines.push_back(line);
  return pdfPage;
}

// A page that holds only a scan of its lines, no text layer.
PdfPage scannedPage(int page) {
  // The 1100×330-pixel scan is placed on a 396×118.8-point page. 396/1100 is 0.36 points per
  // pixel, which is 200 dpi (72/0.36), and 330 × 0.36 = 118.8 keeps the aspect ratio.
  const QImage scan = drawTextImage(linesOfPage(page), {1100, 330}, 30);
  PdfPage pdfPage;
  pdfPage.width = 396;
  pdfPage.height = 118.8;
  pdfPage.scanJpeg = encodeImage(scan, "jpeg", 92);
  pdfPage.scanPixelWidth = scan.width();
  pdfPage.scanPixelHeight = scan.height();
  return pdfPage;
}

QByteArray framesOf(const char* type, int frames) {
  ImageWriter writer(type, {}, QByteArray(type) == "image/gif" ? std::optional<int>(0) : std::nullopt);
  // Each frame draws linesOfPage(frame), so the frames differ just as the PDF pages do and every
  // frame carries planted values.
  for (int frame = 0; frame < frames; ++frame) writer.addFrame(drawTextImage(linesOfPage(frame), {900, 240}, 26), 0.2);
  return writer.finish();
}

// What one worker count gives for one file.
struct Outcome {
  HarnessRun analysis;
  HarnessRun redaction;
  QByteArray copy;
};

class E2EPageWorkers : public ::testing::Test {
 protected:
  // Analysis and redaction run as separate harness processes, with VELQUIN_PAGE_WORKERS set
  // through `env`. Each worker count writes into its own copies-N folder, so the copies from 1 and
  // 8 workers never collide.
  Outcome run(const QString& file, const QString& workers) {
    const QStringList environment{"env", "VELQUIN_PAGE_WORKERS=" + workers};
    const QStringList term{"--term", kPlantedTerm};
    Outcome outcome;
    // `--progress` makes the analysis report its progress calls in the JSON, which the first test
    // compares against one entry per page.
    outcome.analysis = runHarness(QStringList{"analyze", file, "--progress"} + term, folders_.tmp(), environment);
    const QString destination = folders_.root() + "/copies-" + workers;
    QDir().mkpath(destination);
    outcome.redaction = runHarness(
        QStringList{"redact", file, "--dest", destination, "--fallback", folders_.fallback()} + term,
        folders_.tmp(), environment);
    const QString copy = outcome.redaction.json.value("outputURL").toString();
    // A failed redaction has no outputURL, so `copy` stays empty instead of being read from an
    // empty path.
    if (!copy.isEmpty()) outcome.copy = readWholeFile(copy);
    return outcome;
  }

  // Used after failures: tmp holds no work-folder leftovers, and neither output folder holds any
  // file.
  void expectNothingLeft() {
    EXPECT_EQ(workFolderLeftoversIn(folders_.tmp()), QStringList());
    EXPECT_EQ(entriesOf(folders_.destination()), QStringList());
    EXPECT_EQ(entriesOf(folders_.fallback()), QStringList());
  }

  ScratchFolders folders_;
};

TEST_F(E2EPageWorkers, OneWorkerAndEightGiveTheSameDocumentsProgressCopiesAndErrors) {
  std::vector<PdfPage> text, scanned, mixed;
  for (int page = 0; page < 6; ++page) text.push_back(textPage(page));
  for (int page = 0; page < 4; ++page) scanned.push_back(scannedPage(page));
  // In `mixed`, pages 0, 2 and 4 have a text layer and pages 1 and 3 are scans, so text reading
  // and recognition both run in one document.
  for (int page = 0; page < 5; ++page) mixed.push_back(page % 2 == 0 ? textPage(page) : scannedPage(page));
  PdfOptions missingPage;
  // With missingKid set, this file must be rejected as unreadable for both worker counts, which
  // its page count of 0 marks.
  missingPage.missingKid = true;

  struct Case {
    QString name;
    QByteArray bytes;
    int pages;  // 0: the file cannot be read
  };
  const std::vector<Case> cases{
      {"text.pdf", makeTextPdf(text), 6},
      {"scanned.pdf", makeTextPdf(scanned), 4},
      {"mixed.pdf", makeTextPdf(mixed), 5},
      {"mixed-missing-page.pdf", makeTextPdf(mixed, missingPage), 0},
      {"frames.gif", framesOf("image/gif", 3), 3},
      {"pages.tiff", framesOf("image/tiff", 3), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const QString file = folders_.original(c.name);
    ASSERT_TRUE(writeWholeFile(file, c.bytes));
    const Outcome one = run(file, "1");
    const Outcome eight = run(file, "8");

    EXPECT_EQ(one.analysis.exitCode, eight.analysis.exitCode) << eight.analysis.describe().toStdString();
    // The raw outputs must be equal, so findings, pages and progress must match in order, not only
    // in content.
    EXPECT_EQ(one.analysis.out, eight.analysis.out);
    EXPECT_EQ(one.redaction.exitCode, eight.redaction.exitCode) << eight.redaction.describe().toStdString();
    // outputURL differs by folder (copies-1 against copies-8), so it is dropped before the rest of
    // the two results are compared.
    QJsonObject oneResult = one.redaction.json, eightResult = eight.redaction.json;
    oneResult.remove("outputURL");
    eightResult.remove("outputURL");
    EXPECT_EQ(oneResult, eightResult);
    EXPECT_TRUE(one.copy == eight.copy) << "the copies differ";

    // In the unreadable case, both commands report "unreadable" and no copy exists, so the page
    // checks are skipped.
    if (c.pages == 0) {
      EXPECT_EQ(one.analysis.error(), "unreadable") << one.analysis.describe().toStdString();
      EXPECT_EQ(one.redaction.error(), "unreadable");
      EXPECT_TRUE(one.copy.isEmpty());
      continue;
    }
    ASSERT_EQ(one.analysis.exitCode, 0) << one.analysis.describe().toStdString();
    ASSERT_EQ(one.redaction.exitCode, 0) << one.redaction.describe().toStdString();
    EXPECT_FALSE(one.copy.isEmpty());
    QJsonArray expectedProgress;
    // One [page, total] pair per page is expected, in ascending order even with eight workers. For
    // three pages that is [[0,3],[1,3],[2,3]].
    for (int page = 0; page < c.pages; ++page) expectedProgress.append(QJsonArray{page, c.pages});
    EXPECT_EQ(one.analysis.json.value("progress").toArray(), expectedProgress);
    ASSERT_EQ(one.analysis.json.value("pages").toArray().size(), c.pages);
    // Every page carries planted lines, so every page index must hold at least one finding.
    std::set<int> pagesWithFindings;
    for (const QJsonValue& finding : one.analysis.json.value("findings").toArray()) {
      pagesWithFindings.insert(finding.toObject().value("pageIndex").toInt());
    }
    EXPECT_EQ(static_cast<int>(pagesWithFindings.size()), c.pages) << one.analysis.out.toStdString();
  }
  // Work folders must also be gone after the failing case.
  EXPECT_TRUE(workFolderLeftoversIn(folders_.tmp()).isEmpty());
}

// Runs in-process with four page workers. The one-page scanned PDF and the single image each need
// recognition for one page only, and together they must start just one engine. Three scanned pages
// must start no more than three.
TEST_F(E2EPageWorkers, EnginesStartOnlyForPagesRecognisedAtTheSameTime) {
  ::setenv("VELQUIN_PAGE_WORKERS", "4", 1);
  const DocumentAnalyzer analyzer;
  const QString onePage = folders_.original("one-page.pdf");
  ASSERT_TRUE(writeWholeFile(onePage, makeTextPdf({scannedPage(0)})));
  const QString image = folders_.original("shot.png");
  ASSERT_TRUE(drawTextImage(linesOfPage(0), {900, 240}, 26).save(image));
  EXPECT_EQ(analyzer.analyzeSynchronously(onePage.toStdString()).pages.size(), 1u);
  EXPECT_EQ(analyzer.analyzeSynchronously(image.toStdString()).pages.size(), 1u);
  EXPECT_EQ(OcrEnginePool::shared().engineStarts(), 1);

  const QString threePages = folders_.original("three-pages.pdf");
  ASSERT_TRUE(writeWholeFile(threePages, makeTextPdf({scannedPage(0), scannedPage(1), scannedPage(2)})));
  EXPECT_EQ(analyzer.analyzeSynchronously(threePages.toStdString()).pages.size(), 3u);
  EXPECT_LE(OcrEnginePool::shared().engineStarts(), 3);
  ::unsetenv("VELQUIN_PAGE_WORKERS");
}

// TESSDATA_PREFIX points at an empty folder, so recognition has no language data. Each command,
// with 1 and with 8 workers, must exit with 1.
TEST_F(E2EPageWorkers, RecognitionThatCannotStartInEveryWorkerIsOneErrorNotACrash) {
  const QString file = folders_.original("scanned.pdf");
  ASSERT_TRUE(writeWholeFile(file, makeTextPdf({scannedPage(0), scannedPage(1), scannedPage(2)})));
  const QString noLanguages = folders_.root() + "/no-languages";
  QDir().mkpath(noLanguages);
  QStringList messages;
  for (const QString workers : {"1", "8"}) {
    const QStringList environment{"env", "VELQUIN_PAGE_WORKERS=" + workers, "TESSDATA_PREFIX=" + noLanguages};
    for (const QString& command : {QString("analyze"), QString("redact")}) {
      QStringList arguments{command, file};
      if (command == "redact") arguments << "--dest" << folders_.destination() << "--fallback" << folders_.fallback();
      const HarnessRun run = runHarness(arguments, folders_.tmp(), environment);
      EXPECT_EQ(run.exitCode, 1) << run.describe().toStdString();
      messages << run.json.value("message").toString();
    }
  }
  EXPECT_THAT(messages.front().toStdString(), ::testing::HasSubstr("no usable language data"));
  // All four messages must equal the first, so eight workers report one error rather than one per
  // failing page.
  EXPECT_EQ(messages.count(messages.front()), messages.size()) << messages.join(" | ").toStdString();
  expectNothingLeft();
}

TEST_F(E2EPageWorkers, APageThatVanishesBeforeRedactionFailsTheCopyAndLeavesNothing) {
  // This test works in-process, so the work folders follow $TMPDIR. Pointing it at the scratch tmp
  // lets expectNothingLeft inspect them.
  const TemporaryFolderOverride tmp(folders_.tmp());
  const QString file = folders_.original("Invoice.pdf");
  std::vector<PdfPage> pages;
  for (int page = 0; page < 7; ++page) pages.push_back(textPage(page));
  for (const char* workers : {"1", "8"}) {
    SCOPED_TRACE(workers);
    ::setenv("VELQUIN_PAGE_WORKERS", workers, 1);
    ASSERT_TRUE(writeWholeFile(file, makeTextPdf(pages)));
    // The analysis runs in-process with the planted term chosen, and the returned document stays
    // in memory for the redaction below.
    const AnalyzedDocument document =
        DocumentAnalyzer(DetectionOptions{false, {kPlantedTerm.toStdU16String()}})
            .analyzeSynchronously(file.toStdString());
    ASSERT_EQ(document.pages.size(), 7u);
    // The same number of pages, the second of which is gone.
    PdfOptions missingPage;
    missingPage.missingKid = true;
    // The redactor reads the file from disk again, so it meets this rewritten file rather than the
    // one that was analysed.
    ASSERT_TRUE(writeWholeFile(file, makeTextPdf(std::vector<PdfPage>(pages.begin(), pages.end() - 1), missingPage)));
    // Redaction must throw an AnalysisError with the unreadable case. Returning normally means a
    // copy was written, which fails the test.
    try {
      Redactor::redact(document, document.allFindings(), OutputDestination::folder(folders_.destination().toStdString()),
                       folders_.fallback().toStdString());
      ADD_FAILURE() << "the copy was written";
    } catch (const AnalysisError& error) {
      EXPECT_EQ(error.errorCase(), AnalysisError::Case::unreadable);
    }
    expectNothingLeft();
  }
  ::unsetenv("VELQUIN_PAGE_WORKERS");
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// Two analyses and two redactions running at once on four threads give exactly
// what the same work gives one after the other.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <thread>

#include "library/analysis/DocumentAnalyzer.h"
#include "library/ocr/TextRecognizer.h"
#include "library/redaction/Redactor.h"
#include "tests/support/E2EPdfMaker.h"
#include "tests/redaction/E2EScratch.h"
#include "tests/support/E2ETestSupport.h"

namespace velquin {
namespace {

using namespace velquin::testing;

// Builds a PNG and a two-page text PDF, each holding the planted lines, and records serial
// results: both analyses first, then a redaction of each. The same four jobs then run at once on
// four jthreads. The results must be equal documents and byte-identical copies. The first thread
// uses analyze(...).get() and the second analyzeSynchronously, so both entry points run
// concurrently. All work uses folders.tmp() as its temporary folder, and no work folder may be
// left there afterwards.
const ::testing::Environment* const gui =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

TEST(E2EConcurrency, ParallelAnalysesAndRedactionsMatchSerialRuns) {
  ScratchFolders folders;
  const TemporaryFolderOverride tmp(folders.tmp());
  const QString image = folders.original("shot.png");
  ASSERT_TRUE(drawTextImage(plantedLines(), {1000, 320}, 30).save(image, "png"));
  const QString pdf = folders.original("Invoice.pdf");
  PdfPage page;
  for (const QString& line : plantedLines()) page.lines.push_back(line);
  ASSERT_TRUE(writeWholeFile(pdf, makeTextPdf({page, page})));

  // One analyzer, shared by reference between the serial calls and both analysing threads.
  const DocumentAnalyzer analyzer(DetectionOptions{false, {kPlantedTerm.toStdU16String()}});
  // Each call gets its own folder, made before the redaction, and returns the copy's bytes for
  // comparison.
  auto redactInto = [&](const AnalyzedDocument& document, const QString& folder) {
    QDir().mkpath(folder);
    const RedactionResult result = Redactor::redact(document, document.allFindings(),
                                                    OutputDestination::folder(folder.toStdString()),
                                                    folders.fallback().toStdString());
    return readWholeFile(QString::fromStdString(result.outputURL.string()));
  };

  TextRecognizer::warmUp();
  const AnalyzedDocument serialImage = analyzer.analyzeSynchronously(image.toStdString());
  const AnalyzedDocument serialPdf = analyzer.analyzeSynchronously(pdf.toStdString());
  ASSERT_FALSE(serialImage.allFindings().empty());
  ASSERT_FALSE(serialPdf.allFindings().empty());
  // The serial copies go to folders of their own, so the parallel copies below never meet an
  // existing file of the same name.
  const QByteArray serialImageCopy = redactInto(serialImage, folders.root() + "/serial-image");
  const QByteArray serialPdfCopy = redactInto(serialPdf, folders.root() + "/serial-pdf");
  ASSERT_FALSE(serialImageCopy.isEmpty());
  ASSERT_FALSE(serialPdfCopy.isEmpty());

  AnalyzedDocument parallelImage, parallelPdf;
  QByteArray parallelImageCopy, parallelPdfCopy;
  {
    // A jthread joins when its scope ends, so all four results are written before the block is
    // left and compared below.
    std::jthread first([&] { parallelImage = analyzer.analyze(image.toStdString()).get(); });
    std::jthread second([&] { parallelPdf = analyzer.analyzeSynchronously(pdf.toStdString()); });
    // The redactions use the serial documents, so their copies depend only on the redactor and not
    // on the analyses running beside them.
    std::jthread third(
        [&] { parallelImageCopy = redactInto(serialImage, folders.root() + "/parallel-image"); });
    std::jthread fourth(
        [&] { parallelPdfCopy = redactInto(serialPdf, folders.root() + "/parallel-pdf"); });
  }
  EXPECT_EQ(parallelImage, serialImage);
  EXPECT_EQ(parallelPdf, serialPdf);
  EXPECT_EQ(parallelImageCopy, serialImageCopy);
  EXPECT_EQ(parallelPdfCopy, serialPdfCopy);
  // Concurrent runs must also clean up after themselves.
  EXPECT_EQ(workFolderLeftoversIn(folders.tmp()), QStringList());
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// Redactor::stopAll() lasts for the whole process, so these tests have a program
// of their own.
#include "library/redaction/Redactor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "library/redaction/FileError.h"
#include "tests/pdf/PdfTestFiles.h"
#include "tests/redaction/E2EScratch.h"
#include "tests/redaction/StoppedRedaction.h"
#include "tests/support/E2ETestSupport.h"

namespace velquin {
namespace {

using testing::ScratchFolders;
using testing::TemporaryFolderOverride;

AnalyzedDocument pdfDocument(const QString& path, int pages) {
  AnalyzedDocument document{path.toStdString(), SupportedFileKind::pdf, "application/pdf", {}, 0};
  document.pages.resize(static_cast<std::size_t>(pages));
  return document;
}

// A redaction under way when stopAll() runs ends with the stopped error before
// its last page, and leaves neither a copy nor a work folder; a later one stops
// at once.
TEST(RedactorStop, StopsBetweenPagesAndLeavesNothing) {
  ScratchFolders folders;
  const TemporaryFolderOverride tmp(folders.tmp());
  std::vector<testing::PdfPage> pages;
  for (int page = 0; page < 400; ++page) pages.push_back({testing::textContent({"Page of a long report"})});
  const QString path = folders.original("long.pdf");
  ASSERT_TRUE(testing::writeWholeFile(path, testing::makePdf(pages)));
  const AnalyzedDocument document = pdfDocument(path, 400);
  const OutputDestination destination = OutputDestination::folder(folders.destination().toStdString());

  testing::BackgroundRedaction redaction(document, {}, folders);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (testing::workFolderLeftoversIn(folders.tmp()).isEmpty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(testing::workFolderLeftoversIn(folders.tmp()).isEmpty()) << "the redaction never started";
  Redactor::stopAll();
  testing::expectStoppedLeavingNothing(redaction.finish(), folders);

  EXPECT_THROW(Redactor::redact(document, {}, destination, folders.fallback().toStdString()), FileError);
  EXPECT_TRUE(testing::workFolderLeftoversIn(folders.tmp()).isEmpty());
}

}  // namespace
}  // namespace velquin

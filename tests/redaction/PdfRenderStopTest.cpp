// SPDX-License-Identifier: GPL-3.0-or-later
// Redactor::stopAll() lasts for the whole process, so this test has a program of
// its own.
#include "library/redaction/Redactor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <thread>

#include "tests/redaction/E2EScratch.h"
#include "tests/redaction/StoppedRedaction.h"
#include "tests/redaction/StrokesPdfDocument.h"
#include "tests/support/E2ETestSupport.h"
#include "tests/support/RenderChildren.h"

namespace velquin {
namespace {

using testing::ScratchFolders;
using testing::TemporaryFolderOverride;

// A stop while a page is being drawn kills the drawing child: the redaction ends
// with the stopped error long before the page could be drawn, no child is left,
// and neither a copy nor a work folder remains.
TEST(PdfRenderStop, AStopKillsTheChildDrawingThePage) {
  ScratchFolders folders;
  const TemporaryFolderOverride tmp(folders.tmp());
  const AnalyzedDocument document = testing::strokesDocument(folders);
  testing::BackgroundRedaction redaction(document, {}, folders);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (testing::renderChildren().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const bool drawing = !testing::renderChildren().empty();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto stopped = std::chrono::steady_clock::now();
  Redactor::stopAll();
  const std::exception_ptr failure = redaction.finish();
  const auto ended = std::chrono::steady_clock::now();

  ASSERT_TRUE(drawing) << "no render child drew the page";
  // The page alone would be drawn for minutes; the bound only catches a stop
  // that waits for the drawing.
  EXPECT_LT(ended - stopped, std::chrono::seconds(10));
  EXPECT_TRUE(testing::renderChildren().empty());
  testing::expectStoppedLeavingNothing(failure, folders);
}

}  // namespace
}  // namespace velquin

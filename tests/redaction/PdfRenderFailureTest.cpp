// SPDX-License-Identifier: GPL-3.0-or-later
// A PDF copy whose page the render child cannot draw within its limits.
#include "library/redaction/Redactor.h"

#include <gtest/gtest.h>

#include <string>

#include "library/documents/AnalysisError.h"
#include "tests/redaction/E2EScratch.h"
#include "tests/redaction/StrokesPdfDocument.h"
#include "tests/support/E2ETestSupport.h"
#include "tests/support/RenderChildren.h"

namespace velquin {
namespace {

using testing::ScratchFolders;
using testing::TemporaryFolderOverride;

// The page of 400,000 crossing strokes needs gigabytes to draw: its child is
// killed by its memory limit, the copy fails with "Couldn't read the file" and
// the reason, nothing is left behind, and this process never held the drawing.
TEST(PdfRenderFailure, APageItsChildCannotDrawFailsTheCopyWithTheReasonAndLeavesNothing) {
  ScratchFolders folders;
  const TemporaryFolderOverride tmp(folders.tmp());
  const AnalyzedDocument document = testing::strokesDocument(folders);
  const OutputDestination destination = OutputDestination::folder(folders.destination().toStdString());

  try {
    Redactor::redact(document, {}, destination, folders.fallback().toStdString());
    FAIL() << "the copy was written";
  } catch (const AnalysisError& error) {
    EXPECT_EQ(error.errorCase(), AnalysisError::Case::unreadable);
    const std::string description(error.errorDescription());
    EXPECT_EQ(description.rfind("Couldn't read the file (", 0), 0u) << description;
    EXPECT_NE(description.find("page 1"), std::string::npos) << description;
  }
  EXPECT_TRUE(testing::workFolderLeftoversIn(folders.tmp()).isEmpty());
  EXPECT_TRUE(testing::entriesOf(folders.destination()).isEmpty());
  EXPECT_TRUE(testing::entriesOf(folders.fallback()).isEmpty());
  EXPECT_TRUE(testing::renderChildren().empty());
  EXPECT_LT(testing::ownPeakResidentBytes(), 600LL * 1024 * 1024);
}

}  // namespace
}  // namespace velquin

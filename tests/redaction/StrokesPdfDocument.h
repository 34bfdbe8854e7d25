// SPDX-License-Identifier: GPL-3.0-or-later
// The one-page PDF of 400,000 crossing strokes (tests/support/SlowPdf.h), written
// among the scratch folders' originals, as an analysed document with no finding.
#pragma once

#include <gtest/gtest.h>

#include "library/documents/AnalyzedDocument.h"
#include "tests/redaction/E2EScratch.h"
#include "tests/support/E2ETestSupport.h"
#include "tests/support/SlowPdf.h"

namespace velquin::testing {

inline AnalyzedDocument strokesDocument(const ScratchFolders& folders) {
  const QString path = folders.original("strokes.pdf");
  EXPECT_TRUE(writeWholeFile(path, crossingStrokesPdf(400000)));
  AnalyzedDocument document{path.toStdString(), SupportedFileKind::pdf, "application/pdf", {}, 0};
  document.pages.resize(1);
  return document;
}

}  // namespace velquin::testing

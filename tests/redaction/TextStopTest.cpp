// SPDX-License-Identifier: GPL-3.0-or-later
// Redactor::stopAll() lasts for the whole process, so this test has a program of
// its own.
#include "library/redaction/Redactor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/redaction/CustomerCsv.h"
#include "tests/redaction/E2EScratch.h"
#include "tests/redaction/LongOfficeDocuments.h"
#include "tests/redaction/StoppedRedaction.h"
#include "tests/redaction/WorkFolderWatch.h"
#include "tests/support/E2ETestSupport.h"

namespace velquin {
namespace {

using testing::ScratchFolders;
using testing::TemporaryFolderOverride;

// A CSV export of 200,000 customer rows with every e-mail address chosen is
// redacted; stopAll() runs as soon as its work folder exists. The copy ends with
// the stopped error before it is begun (nothing is ever made in the work folder),
// and neither a copy nor a work folder remains.
TEST(TextStop, ACsvOf200000RowsStopsBeforeItsCopyIsWritten) {
  ScratchFolders folders;
  const TemporaryFolderOverride tmp(folders.tmp());
  const QString path = folders.original("customers.csv");
  const QByteArray csv = testing::customerCsv(200000);
  ASSERT_TRUE(testing::writeWholeFile(path, csv));
  const AnalyzedDocument document = testing::documentWithEveryEmailFound(
      path.toStdString(), SupportedFileKind::text, "text/csv", {QString::fromUtf8(csv)});
  ASSERT_EQ(document.allFindings().size(), 200000u);

  testing::WorkFolderWatch watch(folders.tmp());
  ASSERT_TRUE(watch.ready());
  testing::BackgroundRedaction redaction(document, document.allFindings(), folders);
  watch.awaitWorkFolders(1, folders.tmp());
  EXPECT_EQ(watch.workFolders(), 1u);
  Redactor::stopAll();
  testing::expectStoppedLeavingNothing(redaction.finish(), folders);
  EXPECT_EQ(watch.madeInside(folders.tmp()), std::vector<std::string>{});
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// Redactor::stopAll() lasts for the whole process, so this test has a program of
// its own.
#include "library/redaction/Redactor.h"

#include <gtest/gtest.h>

#include <array>
#include <exception>
#include <memory>
#include <string>

#include "tests/redaction/E2EScratch.h"
#include "tests/redaction/LongOfficeDocuments.h"
#include "tests/redaction/StoppedRedaction.h"
#include "tests/redaction/WorkFolderWatch.h"
#include "tests/support/E2ETestSupport.h"

namespace velquin {
namespace {

using testing::ScratchFolders;
using testing::TemporaryFolderOverride;

// A long workbook and a long docx, both with every e-mail address chosen, are
// redacted at once; stopAll() runs as soon as both work folders exist. Each ends with
// the stopped error before its copy is begun (nothing is ever made in a work folder),
// and neither a copy nor a work folder remains.
TEST(OfficeStop, WorkbookAndDocxStopBeforeTheirCopyIsWritten) {
  ScratchFolders folders;
  const TemporaryFolderOverride tmp(folders.tmp());
  const std::filesystem::path workbook = folders.original("customers.xlsx").toStdString();
  const std::filesystem::path docx = folders.original("letters.docx").toStdString();
  testing::writeCustomerWorkbook(workbook, 150000);
  testing::writeCustomerDocx(docx, 60000);
  const std::array<AnalyzedDocument, 2> documents{testing::analyzedCustomerWorkbook(workbook),
                                                 testing::analyzedCustomerDocx(docx)};
  ASSERT_EQ(documents[0].allFindings().size(), 150000u);
  ASSERT_EQ(documents[1].allFindings().size(), 60000u);

  testing::WorkFolderWatch watch(folders.tmp());
  ASSERT_TRUE(watch.ready());
  std::vector<std::unique_ptr<testing::BackgroundRedaction>> redactions;
  for (const AnalyzedDocument& document : documents) {
    redactions.push_back(std::make_unique<testing::BackgroundRedaction>(document, document.allFindings(), folders));
  }
  watch.awaitWorkFolders(redactions.size(), folders.tmp());
  EXPECT_EQ(watch.workFolders(), redactions.size());
  Redactor::stopAll();
  std::vector<std::exception_ptr> failures;
  for (auto& redaction : redactions) failures.push_back(redaction->finish());
  for (std::size_t index = 0; index < redactions.size(); ++index) {
    SCOPED_TRACE(documents[index].url);
    testing::expectStoppedLeavingNothing(failures[index], folders);
  }
  EXPECT_EQ(watch.madeInside(folders.tmp()), std::vector<std::string>{});
}

}  // namespace
}  // namespace velquin

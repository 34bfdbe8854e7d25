// SPDX-License-Identifier: GPL-3.0-or-later
// Redactions that a test stops from outside with Redactor::stopAll().
//
// BackgroundRedaction runs Redactor::redact on a thread of its own from
// construction; finish() waits for it and returns what it threw (null when it
// placed its copy). expectStoppedLeavingNothing() checks that a redaction ended
// with the stopped error (FileError other, ECANCELED) and that neither a work
// folder nor a copy is left in the scratch folders.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <exception>
#include <thread>
#include <vector>

#include "library/redaction/FileError.h"
#include "library/redaction/Redactor.h"
#include "tests/redaction/E2EScratch.h"
#include "tests/support/E2ETestSupport.h"

namespace velquin::testing {

class BackgroundRedaction {
 public:
  BackgroundRedaction(const AnalyzedDocument& document, std::vector<Finding> findings,
                      const ScratchFolders& folders)
      : thread_([this, &document, findings = std::move(findings), &folders] {
          try {
            Redactor::redact(document, findings,
                             OutputDestination::folder(folders.destination().toStdString()),
                             folders.fallback().toStdString());
          } catch (...) {
            failure_ = std::current_exception();
          }
        }) {}
  ~BackgroundRedaction() {
    if (thread_.joinable()) thread_.join();
  }
  BackgroundRedaction(const BackgroundRedaction&) = delete;
  BackgroundRedaction& operator=(const BackgroundRedaction&) = delete;

  std::exception_ptr finish() {
    if (thread_.joinable()) thread_.join();
    return failure_;
  }

 private:
  std::exception_ptr failure_;
  std::thread thread_;
};

inline void expectStoppedLeavingNothing(const std::exception_ptr& failure, const ScratchFolders& folders) {
  if (!failure) {
    ADD_FAILURE() << "the redaction ran to its end";
  } else {
    try {
      std::rethrow_exception(failure);
    } catch (const FileError& error) {
      EXPECT_EQ(error.errorCase(), FileError::Case::other);
      EXPECT_EQ(error.errorNumber(), ECANCELED);
    } catch (const std::exception& error) {
      ADD_FAILURE() << "the redaction failed otherwise: " << error.what();
    }
  }
  EXPECT_TRUE(workFolderLeftoversIn(folders.tmp()).isEmpty());
  EXPECT_TRUE(entriesOf(folders.destination()).isEmpty());
  EXPECT_TRUE(entriesOf(folders.fallback()).isEmpty());
}

}  // namespace velquin::testing

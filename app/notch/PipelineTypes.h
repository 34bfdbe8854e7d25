// SPDX-License-Identifier: GPL-3.0-or-later
// The four closures through which a notch zone does its file work, and what they
// hand back.
//
// All run on the GUI thread and answer through `done`, exactly once, on the GUI
// thread (possibly later, never required to be inside the call):
// - AcceptFn: the accepted files of a drop, to log;
// - AnalyzeFn: reads one file; progress texts ("Page 2 of 12") may arrive on the
//   GUI thread while it reads; the result holds the document or the error;
// - RedactFn: writes one redacted copy and puts it into the tray; a missing
//   entryID in the outcome marks a failure whose note says why;
// - RedactedFn: the tray entries of a finished batch (those the tray still
//   knows, in the tray or pushed out of it by the batch), the batch title and the
//   notes of the batch's documents whose copy could not be written (empty when
//   every copy was; no entries when none was).
#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "library/documents/AnalyzedDocument.h"
#include "library/documents/Finding.h"
#include "library/tray/TrayEntry.h"
#include "library/tray/Uuid.h"

namespace velquin {

struct RedactionOutcome {
  std::optional<Uuid> entryID;
  QString note;
};

struct AnalysisResult {
  std::optional<AnalyzedDocument> document;
  std::exception_ptr error;  // set when there is no document
};

using ProgressFn = std::function<void(const QString& text)>;
using AcceptFn = std::function<void(const std::vector<std::filesystem::path>& files)>;
using AnalyzeFn = std::function<void(const std::filesystem::path& file, ProgressFn progress,
                                     std::function<void(AnalysisResult)> done)>;
using RedactFn = std::function<void(const AnalyzedDocument& document,
                                    const std::vector<Finding>& findings,
                                    std::function<void(RedactionOutcome)> done)>;
using RedactedFn = std::function<void(const std::vector<TrayEntry>& entries, const QString& batchTitle,
                                      const QStringList& failures)>;

}  // namespace velquin

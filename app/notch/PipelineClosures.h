// SPDX-License-Identifier: GPL-3.0-or-later
// The program's four pipeline closures: log the accepted files, analyse one file,
// redact one document into the tray, announce a finished batch.
//
// GUI thread only. analyze() reads the detection settings afresh on every call and
// runs the engine's analysis as a job on the thread pool; page progress from the
// job ("Page i of n", only for more than one page) reaches the caller's progress
// callback through one queued call per page on the GUI thread's event queue, the
// same queue the job's completion takes, so every page text of a file arrives
// before the file's result. redact() reads the output destination and the
// application's folder on the GUI thread, runs the engine's redaction as a job,
// and on success tells the screenshot watcher the copy is the program's own,
// logs, writes "welcomeTriedSample" for the sample file only, adds the tray entry (awaiting Tray::add) and answers with its id and summary; on
// failure it logs at error level and answers with no id and the note
// "Couldn't save the redacted copy: " + the reason. The first copy of a run saved
// in the program's folder while the standard one is a symbolic link carries the
// note ShellTexts::linkedAppFolder before its other notes, and the link is logged
// by its path in "tray". A started job is never
// stopped: its copy reaches the tray even when the caller stopped waiting. Once
// this object is gone, a job still running answers "Velquin is shutting down".
//
// The engine is replaceable so tests can script its results; real() is the
// DocumentAnalyzer and the Redactor.
#pragma once

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <utility>

#include "app/core/AppSettings.h"
#include "app/core/Logger.h"
#include "app/core/Notifier.h"
#include "app/core/SettingsStore.h"
#include "app/notch/PipelineTypes.h"
#include "app/tray/Tray.h"
#include "library/analysis/DocumentAnalyzer.h"
#include "library/redaction/OutputDestination.h"
#include "library/redaction/RedactionResult.h"

namespace velquin {

class NotchController;

struct PipelineEngine {
  std::function<AnalyzedDocument(const std::filesystem::path& file, const DetectionOptions& options,
                                 const DocumentAnalyzer::Progress& progress)>
      analyze;
  std::function<RedactionResult(const AnalyzedDocument& document,
                                const std::vector<Finding>& findings,
                                const OutputDestination& destination,
                                const std::filesystem::path& fallbackFolder)>
      redact;

  static PipelineEngine real();
};

struct PipelineServices {
  AppSettings& settings;
  SettingsStore& defaults;  // where the welcome flags live
  Tray& tray;
  Notifier& notifier;
  QThreadPool& pool;
};

class PipelineClosures final : public QObject {
  Q_OBJECT

 public:
  explicit PipelineClosures(PipelineServices services, PipelineEngine engine = PipelineEngine::real(),
                            QObject* parent = nullptr);

  void logAccepted(const std::vector<std::filesystem::path>& files) const;
  void analyze(const std::filesystem::path& file, ProgressFn progress,
               std::function<void(AnalysisResult)> done);
  void redact(const AnalyzedDocument& document, const std::vector<Finding>& findings,
              std::function<void(RedactionOutcome)> done);
  void notifyRedacted(const std::vector<TrayEntry>& entries, const QString& batchTitle,
                      const QStringList& failures);

  // Posts "Page index+1 of count" to `progress` on the GUI thread when the page
  // count is over 1, or "Part index+1 of count" for a page read in more than one
  // band. Callable from any thread.
  static void forwardPageProgress(const ProgressFn& progress, const DocumentAnalyzer::Step& step);

  // Sets the notch controller's four closures to these, each holding this weakly.
  void install(NotchController& notch);

  // True the first time only: the note about a linked folder is given once a run.
  bool claimLinkedFolderNotice() { return !std::exchange(linkedFolderTold_, true); }

 private:
  PipelineServices services_;
  PipelineEngine engine_;
  Logger log_;
  bool linkedFolderTold_ = false;
};

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/notch/PipelineClosures.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

#include "app/core/LogCategories.h"
#include "app/core/ScreenshotWatcher.h"
#include "app/core/SettingsKeys.h"
#include "app/core/ShellTexts.h"
#include "app/core/Task.h"
#include "app/notch/ErrorDescription.h"
#include "app/notch/NotchController.h"
#include "app/core/SampleFile.h"
#include "library/documents/AnalysisError.h"
#include "library/redaction/Redactor.h"
#include "library/tray/AppFolder.h"
#include "library/tray/Date.h"

namespace velquin {
namespace {

using Self = QPointer<PipelineClosures>;

// Keeps the terms in order; an empty list gives an empty vector.
std::vector<std::u16string> u16(const QStringList& terms) {
  std::vector<std::u16string> converted;
  for (const QString& term : terms) converted.push_back(term.toStdU16String());
  return converted;
}

Task analyzeJob(QThreadPool& pool, PipelineEngine engine, std::filesystem::path file,
                DetectionOptions options, ProgressFn progress,
                std::function<void(AnalysisResult)> done) {
  // Page steps go through forwardPageProgress, which queues the text rather than calling progress
  // on the worker.
  DocumentAnalyzer::Progress pages = [progress](const DocumentAnalyzer::Step& step) {
    PipelineClosures::forwardPageProgress(progress, step);
  };
  // Awaiters are named: GCC 12 destroys a temporary awaiter's members twice.
  auto job = onWorker(pool, [engine, file, options, pages] {
    AnalysisResult attempt;
    // Any exception from the analysis is caught on the worker and carried in attempt.error, so
    // done always receives a result.
    try {
      attempt.document = engine.analyze(file, options, pages);
    } catch (...) {
      attempt.error = std::current_exception();
    }
    return attempt;
  });
  AnalysisResult result = co_await job;
  done(std::move(result));
}

Task redactJob(Self self, PipelineServices services, PipelineEngine engine, Logger log,
               AnalyzedDocument document, std::vector<Finding> findings,
               std::function<void(RedactionOutcome)> done) {
  // The fallback folder and the output destination are read before the worker starts, and the
  // worker lambda captures copies of them.
  const std::filesystem::path fallback = appFolderURL();
  const OutputDestination destination = services.settings.outputDestination();
  struct Attempt {
    RedactionResult result;
    std::exception_ptr error;
  };
  auto job = onWorker(services.pool, [engine, document, findings, destination, fallback] {
        Attempt made;
        try {
          made.result = engine.redact(document, findings, destination, fallback);
        } catch (...) {
          made.error = std::current_exception();
        }
        return made;
      });
  const Attempt attempt = co_await job;
  const RedactionResult& result = attempt.result;
  const std::exception_ptr& error = attempt.error;
  // If the closures were destroyed while the worker ran, done gets the shutting-down text and no
  // tray entry is made.
  if (!self) {
    done(RedactionOutcome{std::nullopt, ShellTexts::shuttingDown()});
    co_return;
  }
  // A failure is logged and reported with no entry id, so no tray entry exists for this document.
  if (error) {
    const QString reason = describe(error);
    log.error("Redaction failed: %{public}s", reason);
    done(RedactionOutcome{std::nullopt, ShellTexts::redactionFailed(reason)});
    co_return;
  }
  if (ScreenshotWatcher* watcher = ScreenshotWatcher::shared()) {
    watcher->rememberWrittenCopy(result.outputURL);
  }
  log.log("Redacted %{public}ld item(s), %{public}ld not located", result.redactedCount,
          result.notCoveredCount);
  QStringList notes = ShellTexts::detailNotes(result, document.kind);
  // The linked-folder note is added only for a copy saved in the fallback folder, when the app
  // folder is a link and claimLinkedFolderNotice agrees, and it is put first among the notes.
  if (result.savedInFallback) {
    const std::optional<std::filesystem::path> link = linkedAppFolder();
    if (link && self->claimLinkedFolderNotice()) {
      notes.prepend(ShellTexts::linkedAppFolder(fallback));
      Logger(lcTray()).log("Velquin's folder %{public}s is a symbolic link; copies are kept in %{public}s",
                           QFile::decodeName(link->c_str()), QFile::decodeName(fallback.c_str()));
    }
  }
  // Redacting the sample file records that the welcome sample was tried.
  if (isSampleFile(document.url)) services.defaults.setBool(SettingsKeys::welcomeTriedSample, true);
  const QString summary = ShellTexts::redactedSummary(result.redactedCount);
  TrayEntry entry;
  entry.id = Uuid::random();
  entry.original = document.url;
  entry.redacted = result.outputURL;
  entry.summary = summary.toStdString();
  for (const QString& note : notes) entry.details.push_back(note.toStdString());
  entry.date = currentDate();
  // Only a copy saved in the fallback folder is marked as owned by the app.
  entry.ownedByApp = result.savedInFallback;
  // done runs only after the tray calls back, so the entry id it carries names an entry already
  // added.
  auto adding = whenCalledBack<void>(
      [&](std::function<void()> added) { services.tray.add(entry, std::move(added)); });
  co_await adding;
  done(RedactionOutcome{entry.id, summary});
}

}  // namespace

PipelineEngine PipelineEngine::real() {
  PipelineEngine engine;
  engine.analyze = [](const std::filesystem::path& file, const DetectionOptions& options,
                      const DocumentAnalyzer::Progress& progress) {
    return DocumentAnalyzer(options).analyzeSynchronously(file, progress);
  };
  engine.redact = [](const AnalyzedDocument& document, const std::vector<Finding>& findings,
                     const OutputDestination& destination, const std::filesystem::path& fallback) {
    return Redactor::redact(document, findings, destination, fallback);
  };
  return engine;
}

PipelineClosures::PipelineClosures(PipelineServices services, PipelineEngine engine,
                                   QObject* parent)
    : QObject(parent), services_(services), engine_(std::move(engine)), log_(lcApp()) {}

void PipelineClosures::logAccepted(const std::vector<std::filesystem::path>& files) const {
  for (const std::filesystem::path& file : files)
    log_.info("Accepted %{private}s", QString::fromStdString(file.filename().string()));
}

// Settings are read at each call, so a change applies from the next analysed file.
void PipelineClosures::analyze(const std::filesystem::path& file, ProgressFn progress,
                               std::function<void(AnalysisResult)> done) {
  DetectionOptions options;
  options.detectNames = services_.settings.detectNames();
  options.customTerms = u16(services_.settings.customTerms());
  analyzeJob(services_.pool, engine_, file, std::move(options), std::move(progress),
             std::move(done));
}

// Band progress is used when a page has more than one band; with no text or no callback nothing is
// sent, otherwise the text is queued to the application object's thread.
void PipelineClosures::forwardPageProgress(const ProgressFn& progress, const DocumentAnalyzer::Step& step) {
  const std::optional<QString> text = step.bandCount > 1 ? ShellTexts::bandProgress(step.bandIndex, step.bandCount)
                                                         : ShellTexts::pageProgress(step.pageIndex, step.pageCount);
  if (!text || !progress) return;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [progress, text = *text] { progress(text); },
      Qt::QueuedConnection);
}

void PipelineClosures::redact(const AnalyzedDocument& document,
                              const std::vector<Finding>& findings,
                              std::function<void(RedactionOutcome)> done) {
  redactJob(Self(this), services_, engine_, log_, document, findings, std::move(done));
}

void PipelineClosures::notifyRedacted(const std::vector<TrayEntry>& entries, const QString& batchTitle,
                                      const QStringList& failures) {
  services_.notifier.postRedacted(entries, batchTitle, failures);
}

// When the closures are gone, analyze still answers with an unreadable error and redact with the
// shutting-down text, so every caller's done is called; onAccept and onRedacted do nothing then.
void PipelineClosures::install(NotchController& notch) {
  Self self(this);
  notch.onAccept = [self](const std::vector<std::filesystem::path>& files) {
    if (self) self->logAccepted(files);
  };
  notch.analyze = [self](const std::filesystem::path& file, ProgressFn progress,
                         std::function<void(AnalysisResult)> done) {
    if (self)
      self->analyze(file, std::move(progress), std::move(done));
    else
      done(AnalysisResult{std::nullopt, std::make_exception_ptr(AnalysisError::unreadable())});
  };
  notch.redact = [self](const AnalyzedDocument& document, const std::vector<Finding>& findings,
                        std::function<void(RedactionOutcome)> done) {
    if (self)
      self->redact(document, findings, std::move(done));
    else
      done(RedactionOutcome{std::nullopt, ShellTexts::shuttingDown()});
  };
  notch.onRedacted = [self](const std::vector<TrayEntry>& entries, const QString& title,
                            const QStringList& failures) {
    if (self) self->notifyRedacted(entries, title, failures);
  };
}

}  // namespace velquin

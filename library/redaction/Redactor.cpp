// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/Redactor.h"

#include <QMimeDatabase>
#include <atomic>
#include <cerrno>
#include <optional>
#include <string>

#include "library/documents/AnalysisError.h"
#include "library/documents/QtFileName.h"
#include "library/detection/StopCheck.h"
#include "library/redaction/SpreadsheetRedaction.h"
#include "library/redaction/FileError.h"
#include "library/images/ImageOutput.h"
#include "library/redaction/ImageRedaction.h"
#include "library/redaction/OutputNaming.h"
#include "library/redaction/OutputPlacement.h"
#include "library/redaction/PdfRedaction.h"
#include "library/redaction/WordRedaction.h"
#include "library/redaction/WorkFolder.h"

namespace velquin::Redactor {

namespace {

std::atomic<bool> stopping{false};

// Every stop reports this one error, FileError other with ECANCELED. It names the path being
// written at the time: the source URL when the stop comes before work starts, and the copy in the
// work folder when it comes after writing.
FileError stoppedError(const std::filesystem::path& target) {
  return FileError(FileError::Case::other, ECANCELED, target, "Stopped writing the copy at");
}

// Runs a text, word or workbook writer with the stop of stopAll(); its
// WorkStopped becomes the stopped FileError.
template <typename Write>
auto writeStoppably(const std::filesystem::path& target, Write write) {
  try {
    // The StopCheck polls isStopping, the same flag stopAll() sets. The writer's own return value
    // (a count, removed names or a WorkbookCopy) passes through unchanged.
    return write(StopCheck(&isStopping));
  } catch (const WorkStopped&) {
    // Callers therefore see only FileError for a stop, never the writers' own stop exception.
    throw stoppedError(target);
  }
}

// The extension of an image copy: the original's when its format is kept, else
// "jpg" for JPEG, else the output type's preferred suffix, else "img".
std::optional<std::string> imageExtension(const ImageOutput& output) {
  // A nullopt extension tells outputURL to keep the original's suffix, so a kept PNG stays ".png".
  if (output.keepsSourceFormat) return std::nullopt;
  if (output.type == "image/jpeg") return "jpg";
  const QString suffix = QMimeDatabase().mimeTypeForName(output.type).preferredSuffix();
  if (!suffix.isEmpty()) return suffix.toStdString();
  return "img";
}

RedactionResult writeCopyInto(const AnalyzedDocument& document,
                              const std::vector<Finding>& findings,
                              const std::filesystem::path& workFolder) {
  // Word and workbook writers return no per-finding count, so their results report every finding
  // passed as redacted.
  const auto all = static_cast<std::int64_t>(findings.size());
  switch (document.kind) {
    case SupportedFileKind::image: {
      // The alpha test reads the original file named by the document's URL.
      const ImageOutput output(document.contentType, ImageOutput::hasAlpha(QtFileName(document.url).text()));
      const std::filesystem::path target =
          OutputNaming::outputURL(document.url, imageExtension(output), workFolder);
      // redactImage returns the number of frames it dropped. The finding counts come from
      // countResult, as for PDFs.
      const std::int64_t dropped = redactImage(document, findings, output, target);
      RedactionResult result = countResult(target, findings);
      result.droppedFrames = dropped;
      return result;
    }
    case SupportedFileKind::pdf: {
      const std::filesystem::path target = OutputNaming::outputURL(document.url, "pdf", workFolder);
      redactPDF(document, findings, target);
      return countResult(target, findings);
    }
    case SupportedFileKind::text: {
      const std::filesystem::path target =
          OutputNaming::outputURL(document.url, std::nullopt, workFolder);
      const std::int64_t redacted = writeStoppably(
          target, [&](const StopCheck& stop) { return redactText(document, findings, target, stop); });
      // Only the writer's redacted count is set here; placement fields start false and redact()
      // fills them later.
      return RedactionResult{target, redacted, 0, 0, 0, false};
    }
    case SupportedFileKind::word: {
      const std::filesystem::path target =
          OutputNaming::outputURL(document.url, "docx", workFolder);
      std::vector<std::string> removed = writeStoppably(
          target, [&](const StopCheck& stop) { return redactWord(document, findings, target, stop); });
      // The document's embeddedImageCount is reported as removed, alongside the names the writer
      // reports as removed.
      return RedactionResult{target, all, 0, 0, document.embeddedImageCount, false, std::move(removed)};
    }
    case SupportedFileKind::spreadsheet: {
      const std::filesystem::path target =
          OutputNaming::outputURL(document.url, "xlsx", workFolder);
      Spreadsheet::WorkbookCopy copy = writeStoppably(
          target, [&](const StopCheck& stop) { return Spreadsheet::redact(document, findings, target, stop); });
      // The workbook writer's replaced-picture count and removed names are moved into the result.
      return RedactionResult{target, all, 0, 0, copy.pictures, false, std::move(copy.removed)};
    }
  }
  // Every listed kind returns above, so only a kind value outside those cases gets here.
  throw FileError(FileError::Case::other, 0, document.url, "Couldn't choose a writer for");
}

// Removes the work folder when the redaction leaves, however it leaves.
class WorkFolderGuard {
 public:
  explicit WorkFolderGuard(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // Runs on normal return and on any exception, so a write or placement failure still removes the
  // folder. Copying is deleted so the folder is removed exactly once.
  ~WorkFolderGuard() { WorkFolder::remove(folder_); }
  WorkFolderGuard(const WorkFolderGuard&) = delete;
  WorkFolderGuard& operator=(const WorkFolderGuard&) = delete;

 private:
  std::filesystem::path folder_;
};

}  // namespace

// The flag is never reset, so every redaction from then on fails at its first check.
void stopAll() { stopping.store(true); }

bool isStopping() { return stopping.load(); }

void throwIfStopping(const std::filesystem::path& target) {
  if (isStopping()) throw stoppedError(target);
}

RedactionResult redact(const AnalyzedDocument& document, const std::vector<Finding>& findings,
                       const OutputDestination& destination,
                       const std::filesystem::path& fallbackFolder) {
  // This check comes before any folder is created, so a redaction started after a stop leaves
  // nothing on disk.
  throwIfStopping(document.url);
  const std::filesystem::path workFolder = WorkFolder::newPath();
  WorkFolder::create(workFolder);
  // The guard is built only after create() succeeds and before writing, so it covers both writing
  // and placement.
  const WorkFolderGuard guard(workFolder);
  RedactionResult result = writeCopyInto(document, findings, workFolder);
  // A copy that finished after stopAll() is not placed; the guard then removes it with the folder.
  throwIfStopping(result.outputURL);
  // Placement must finish before the guard's destructor runs, because the guard deletes the folder
  // holding result.outputURL.
  const OutputPlacement::PlacedCopy placed =
      OutputPlacement::placeCopy(result.outputURL, destination, document.url, fallbackFolder);
  result.outputURL = placed.url;
  result.savedInFallback = placed.savedInFallback;
  result.fallbackReason = placed.fallbackReason;
  return result;
}

RedactionResult redactNextToOriginal(const AnalyzedDocument& document,
                                     const std::vector<Finding>& findings,
                                     const std::filesystem::path& fallbackFolder) {
  return redact(document, findings, OutputDestination::nextToOriginal(), fallbackFolder);
}

RedactionResult writeCopy(const AnalyzedDocument& document, const std::vector<Finding>& findings,
                          const std::filesystem::path& workFolder) {
  // There is no guard here: the caller owns the folder and the copy left in it.
  WorkFolder::create(workFolder);
  return writeCopyInto(document, findings, workFolder);
}

RedactionResult countResult(const std::filesystem::path& target,
                            const std::vector<Finding>& findings) {
  std::int64_t unlocated = 0;
  // For example, 5 findings with 2 not located give 3 redacted and 2 unlocated.
  for (const Finding& finding : findings) unlocated += finding.isLocated() ? 0 : 1;
  return RedactionResult{
      target, static_cast<std::int64_t>(findings.size()) - unlocated, unlocated, 0, 0, false};
}

}  // namespace velquin::Redactor

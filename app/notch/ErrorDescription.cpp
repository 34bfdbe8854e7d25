// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/notch/ErrorDescription.h"

#include "app/core/ClipboardScreenshot.h"
#include "app/core/PrivateFolders.h"
#include "library/documents/AnalysisError.h"
#include "library/ocr/OcrError.h"
#include "library/redaction/FileError.h"

namespace velquin {

QString describe(std::exception_ptr error) {
  // The fallback text is built from AnalysisError::unreadable(). It is used for a null pointer and
  // for any exception type not listed below.
  const QString unreadable =
      QString::fromUtf8(AnalysisError::unreadable().errorDescription().data(),
                        static_cast<qsizetype>(AnalysisError::unreadable().errorDescription().size()));
  if (!error) return unreadable;
  try {
    // Rethrowing lets the catch clauses pick by type. The first matching handler, in the order
    // written, wins.
    std::rethrow_exception(error);
  } catch (const AnalysisError& analysis) {
    const std::string_view text = analysis.errorDescription();
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  } catch (const FileError& file) {
    return QString::fromStdString(file.description());
  } catch (const OcrError& ocr) {
    return QString::fromUtf8(ocr.what());
  } catch (const PrivateFolderError& folder) {
    return QString::fromUtf8(folder.what());
  } catch (const ClipboardScreenshot::Problem& problem) {
    return problem.errorDescription();
  } catch (...) {
    // Any other thrown type reads as the fallback text.
    return unreadable;
  }
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/tools/velquin-harness/HarnessErrors.h"

#include <exception>

#include "library/documents/AnalysisError.h"
#include "library/office/ZipError.h"
#include "library/redaction/FileError.h"

namespace velquin::harness {

namespace {

// The switch has no default, so a value outside the named cases reaches the return after it and is
// reported as "unreadable".
QString analysisCase(AnalysisError::Case errorCase) {
  switch (errorCase) {
    case AnalysisError::Case::unsupportedType: return "unsupportedType";
    case AnalysisError::Case::unreadable: return "unreadable";
    case AnalysisError::Case::passwordProtected: return "passwordProtected";
    case AnalysisError::Case::noPages: return "noPages";
    case AnalysisError::Case::tooLarge: return "tooLarge";
  }
  return "unreadable";
}

// "other" and any unnamed value both give the generic "fileError".
QString fileCase(FileError::Case errorCase) {
  switch (errorCase) {
    case FileError::Case::fileWriteFileExists: return "fileWriteFileExists";
    case FileError::Case::fileWriteUnknown: return "fileWriteUnknown";
    case FileError::Case::other: return "fileError";
  }
  return "fileError";
}

// Values outside the three named cases are reported as "zipCorrupt".
QString zipCase(ZipError::Case errorCase) {
  switch (errorCase) {
    case ZipError::Case::unsupported: return "zipUnsupported";
    case ZipError::Case::corrupt: return "zipCorrupt";
    case ZipError::Case::notAZip: return "zipNotAZip";
  }
  return "zipCorrupt";
}

}  // namespace

// Rethrows the exception now being handled and catches it by type: the engine's typed errors
// first, then std::exception with an empty case, then anything else as "unknown failure". Called
// with no exception in flight, the bare throw calls std::terminate.
std::pair<QString, QString> describeCurrentException() {
  try {
    throw;
  } catch (const AnalysisError& error) {
    // The message is a string_view, so its length is passed explicitly rather than relying on a
    // terminator.
    const std::string_view message = error.errorDescription();
    return {analysisCase(error.errorCase()),
            QString::fromUtf8(message.data(), qsizetype(message.size()))};
  } catch (const FileError& error) {
    return {fileCase(error.errorCase()), QString::fromStdString(error.description())};
  } catch (const ZipError& error) {
    return {zipCase(error.errorCase()), QString::fromStdString(error.text())};
  } catch (const std::exception& error) {
    return {QString(), QString::fromUtf8(error.what())};
  } catch (...) {
    return {QString(), "unknown failure"};
  }
}

}  // namespace velquin::harness

// SPDX-License-Identifier: GPL-3.0-or-later
// The reason text shown for an error of the pipeline.
//
// AnalysisError gives its errorDescription(), FileError its description(),
// OcrError and PrivateFolderError their what(), a clipboard screenshot's Problem its
// errorDescription(); anything else (a ZipError's texts are technical, a null
// pointer) reads "Couldn't read the file".
#pragma once

#include <QString>

#include <exception>

namespace velquin {

QString describe(std::exception_ptr error);

}  // namespace velquin

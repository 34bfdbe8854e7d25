// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the redacted copy of one analysed document.
//
// Redactor is a stateless namespace. redact() writes the copy into a private work
// folder ("Velquin-" and a fresh UUID in the temporary folder), places it in its
// destination (or silently in the fallback folder when there is no destination
// folder or the move into it fails) and returns where the copy is and what could
// not be done. The work folder is removed on every exit, so a failed redaction
// leaves neither a partial copy nor a work folder; the original is never written.
//
// writeCopy() chooses the writer by the document's kind:
//   image        redactImage()      the original's extension when its format is
//                                   kept, else "jpg" for JPEG, else the output
//                                   type's preferred suffix, else "img"
//   pdf          redactPDF()        "pdf"
//   text         redactText()       the original's extension
//   word         redactWord()       "docx"
//   spreadsheet  Spreadsheet redact "xlsx"
// and counts as RedactionResult describes: for images and PDFs by whether each
// finding is located (countResult), otherwise every finding passed counts as
// redacted; a word copy reports the document's embeddedImageCount as removed, a
// workbook copy the number of pictures replaced.
//
// stopAll() is for the end of the process: every redaction under way ends at its
// next page (a PDF page being drawn is abandoned where the PDF library next looks),
// a workbook or word copy at its next package part or within a few thousand rows or
// paragraphs, a text copy within a few thousand findings (Spreadsheet redact,
// redactWord and redactText take the stop as a StopCheck), and
// every later one at its start, with FileError other (ECANCELED); as with any
// failure, no copy is placed and the work folder is removed. It cannot be undone.
//
// Errors pass through unchanged: AnalysisError from the readers, FileError for
// work-folder, write and placement failures (fileWriteUnknown for an encoder
// failure), ZipError from the workbook writer.
#pragma once

#include <filesystem>
#include <vector>

#include "library/documents/AnalyzedDocument.h"
#include "library/documents/Finding.h"
#include "library/redaction/BoxDrawing.h"
#include "library/redaction/OutputDestination.h"
#include "library/redaction/RedactionResult.h"
#include "library/redaction/TextRedaction.h"

namespace velquin::Redactor {

void stopAll();
bool isStopping();
// Throws the FileError of a stopped redaction when stopAll() has run.
void throwIfStopping(const std::filesystem::path& target);

RedactionResult redact(const AnalyzedDocument& document, const std::vector<Finding>& findings,
                       const OutputDestination& destination,
                       const std::filesystem::path& fallbackFolder);

RedactionResult redactNextToOriginal(const AnalyzedDocument& document,
                                     const std::vector<Finding>& findings,
                                     const std::filesystem::path& fallbackFolder);

// Creates `workFolder` and writes the copy into it; the result's outputURL lies in
// the work folder.
RedactionResult writeCopy(const AnalyzedDocument& document, const std::vector<Finding>& findings,
                          const std::filesystem::path& workFolder);

// The image and PDF result: findings that are not located (Finding::isLocated)
// are not covered, the others redacted; every other count 0, not in the fallback
// folder.
RedactionResult countResult(const std::filesystem::path& target,
                            const std::vector<Finding>& findings);

}  // namespace velquin::Redactor

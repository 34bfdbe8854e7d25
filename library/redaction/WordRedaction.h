// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the redacted copy of a word-processing document as a fresh docx.
//
// The original is read again, once, through loadWordFile; when the document has no
// pages, or the page the review shows now (reviewText(), WordLinkTexts.h) differs
// from the analysed first page's text in any UTF-16 code unit, the findings' offsets
// no longer fit and AnalysisError::unreadable is thrown before anything is written.
// Otherwise the placeholder spans replace their ranges within the text in one pass
// (what they cover of the link texts after it leaves with the links), then every
// chosen value left in the text in a spelling a link gives it ("anna.berg%40example.com",
// "Anna+Berg", "AnnaBerg"; ValueSpellings.h) takes its placeholder too, links and
// tooltips are removed from the whole text, every attachment range (pictures and
// embedded objects) is deleted, and the docx bytes are written atomically; the time
// is linear in the text and the findings. Reader and writer errors pass through.
// Returns what the copy leaves out that the review should name: "embedded files
// removed" when the original holds embedded files (WordFile), "links removed" when
// the text carries a link or tooltip, "comments removed" when the original holds
// comments (WordFile).
//
// The stop (StopCheck.h) is asked once the original is read, after the placeholders
// are in and after the attachments are gone, and while the copy is made (as
// docxData asks it); a true answer ends the redaction with WorkStopped before
// anything is written. The read itself is not stopped: a document within the
// readers' budget reads in about a second at most.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "library/documents/AnalyzedDocument.h"
#include "library/documents/Finding.h"
#include "library/detection/StopCheck.h"

namespace velquin::Redactor {

std::vector<std::string> redactWord(const AnalyzedDocument& document, const std::vector<Finding>& findings,
                                    const std::filesystem::path& target, const StopCheck& stop = {});

}  // namespace velquin::Redactor

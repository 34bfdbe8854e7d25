// SPDX-License-Identifier: GPL-3.0-or-later
// Sets up the PDF library's process-wide state once, before any document is used.
//
// startPdfLibrary() routes the library's messages to the "pdf" log category (only
// the fact of a problem, never its text, which can quote document content) and
// creates the colour profiles the library keeps for the whole process. The library
// otherwise creates those profiles, without a lock, the first time any page is
// displayed, and two threads displaying their first pages at once free one profile
// twice. Once startPdfLibrary() has returned, pages of separate documents can be
// read and rendered on any number of threads. Safe to call from any thread, any
// number of times; the first call displays a one-point page held in memory, every
// later call returns at once.
#pragma once

namespace velquin {

void startPdfLibrary();

}  // namespace velquin

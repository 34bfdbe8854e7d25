// SPDX-License-Identifier: GPL-3.0-or-later
// Where a page text came from, which decides how literally it is read.
//
// `typed` text is what a file holds (plain text, word-processing documents,
// spreadsheets, a PDF's text layer): every character stands as written.
// `recognized` text was read from pixels by text recognition, which takes
// look-alike characters for each other (0 and O, 1 and I, 5 and S, ...); for
// such text alone the identifier detectors also try the look-alike where their
// format needs the other class (LookAlikeRepair).
#pragma once

namespace velquin {

enum class TextOrigin { typed, recognized };

}  // namespace velquin

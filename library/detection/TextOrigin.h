// SPDX-License-Identifier: GPL-3.0-or-later
// Where a page text came from, which decides how literally it is read.
//
// `typed` text is what a file holds (plain text, word-processing documents,
// spreadsheets, a PDF's text layer): every character stands as written.
// `recognized` text was read from pixels by text recognition, which takes
// look-alike characters for each other (0 and O, 1 and I, 5 and S, ...); for
// such text alone the identifier detectors also try the look-alike where their
// format needs the other class (LookAlikeRepair).
//
// ReadAgainstShape lists, for a recognised text, the UTF-16 offsets of the
// characters the recogniser read as one of two look-alikes of different classes
// (the letter O, the digit 0) although their ink has the shape of the other, in
// order: what was drawn there is the other class, whatever the reading says.
#pragma once

#include <cstdint>
#include <vector>

namespace velquin {

enum class TextOrigin { typed, recognized };

using ReadAgainstShape = std::vector<std::int64_t>;

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// The Tesseract languages an engine loads, by the kind of reading it serves.
//
// languagesFor(use).first are the languages every line is read in, in the order
// the engine prefers them; languagesFor(use).doubtfulLines are those a line read
// with little confidence is read again in (OcrEngine). An engine loads those whose
// data it finds.
//
// - EngineUse::wholePicture (a page, a frame read at once, the pages of a PDF):
//   read in Italian and English; doubtful lines again in French, German, Spanish
//   and Portuguese. Reading every line in all six costs each line the other
//   models' guesses: their letters win over Italian ones on some identifiers
//   ("IT" of an IBAN read "17"), and the reading takes longer. A line that holds
//   a name with letters the first two lack ("Peña", "Müller") is one the engine
//   is unsure of, so the second reading reaches those names.
// - EngineUse::band (the bands of a frame too large to read at once, the regions
//   read again across their edges, and the reduced copy that judges the frame's
//   turn): Italian and English only. Up to eight band engines run together, and
//   each further language adds about 25 MB to every one of them: eight engines
//   with the other four languages take the largest picture read (160 MP) past its
//   memory budget of 2 GB.
#pragma once

#include <QStringList>

namespace velquin {

enum class EngineUse { wholePicture, band };

struct RecognitionLanguages {
  QStringList first;
  QStringList doubtfulLines;
};

const RecognitionLanguages& languagesFor(EngineUse use);

}  // namespace velquin

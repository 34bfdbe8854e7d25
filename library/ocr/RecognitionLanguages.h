// SPDX-License-Identifier: GPL-3.0-or-later
// The Tesseract languages an engine loads, by the kind of reading it serves.
//
// languagesFor() gives the preferred languages, in the order the engine prefers
// them; an engine loads those whose data it finds (OcrEngine).
//
// - EngineUse::wholePicture (a page, a frame read at once, the pages of a PDF):
//   Italian, English, French, German, Spanish, Portuguese. At most as many such
//   engines run as a document has page workers.
// - EngineUse::band (the bands of a frame too large to read at once, the regions
//   read again across their edges, and the reduced copy that judges the frame's
//   turn): Italian and English only. Up to eight band engines run together, and
//   each further language adds about 25 MB to every one of them: eight
//   six-language engines take the largest picture read (160 MP) from under 2 GB
//   to about 2.8 GB, past its memory budget.
#pragma once

#include <QStringList>

namespace velquin {

enum class EngineUse { wholePicture, band };

const QStringList& languagesFor(EngineUse use);

}  // namespace velquin

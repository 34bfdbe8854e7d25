// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/RecognitionLanguages.h"

namespace velquin {

// Both sets are built on the first call and returned by reference, so a caller may keep the
// reference for the program's life.
const RecognitionLanguages& languagesFor(EngineUse use) {
  static const RecognitionLanguages wholePictures{{"ita", "eng"}, {"fra", "deu", "spa", "por"}};
  static const RecognitionLanguages bands{{"ita", "eng"}, {}};
  return use == EngineUse::band ? bands : wholePictures;
}

}  // namespace velquin

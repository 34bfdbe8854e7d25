// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/RecognitionLanguages.h"

namespace velquin {

const QStringList& languagesFor(EngineUse use) {
  static const QStringList everyLanguage{"ita", "eng", "fra", "deu", "spa", "por"};
  static const QStringList italianAndEnglish{"ita", "eng"};
  return use == EngineUse::band ? italianAndEnglish : everyLanguage;
}

}  // namespace velquin

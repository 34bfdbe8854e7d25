// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/OcrEnginePool.h"

namespace velquin {

// Never destroyed: the engine may still be in use by a detached task while the
// process exits, and Tesseract's own globals are gone by then.
OcrEnginePool& OcrEnginePool::shared() {
  static OcrEnginePool* const pool = new OcrEnginePool;
  return *pool;
}

}  // namespace velquin

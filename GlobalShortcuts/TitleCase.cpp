// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/TitleCase.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace GlobalShortcuts {

QString titleCase(const QString& text) {
  // A word-break iterator costs far more to make than to use: one is kept.
  static const std::unique_ptr<icu::BreakIterator> words = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(iterator) : nullptr;
  }();
  if (!words) return text;
  icu::UnicodeString unicode(reinterpret_cast<const UChar*>(text.utf16()), text.size());
  unicode.toTitle(words.get(), icu::Locale::getRoot());
  return QString(reinterpret_cast<const QChar*>(unicode.getBuffer()), unicode.length());
}

}  // namespace GlobalShortcuts

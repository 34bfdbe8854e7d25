// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/ReadingSense.h"

#include "library/detection/ContextWords.h"
#include "library/detection/DetectionEngine.h"
#include "library/detection/NameData.h"

namespace velquin {

namespace {

// Only these six categories add to Sense::identifiers. Every other category the engine reports,
// including names, counts for nothing here.
bool isIdentifier(DetectionCategory category) {
  switch (category) {
    case DetectionCategory::iban:
    case DetectionCategory::taxCode:
    case DetectionCategory::vatNumber:
    case DetectionCategory::paymentCard:
    case DetectionCategory::email:
    case DetectionCategory::deviceID:
      return true;
    default:
      return false;
  }
}

// Views the QString's UTF-16 storage without copying, so the view is valid only while `text` lives
// unchanged.
std::u16string_view viewOf(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.constData()), static_cast<std::size_t>(text.size())};
}

int knownWordsIn(const QString& text) {
  int known = 0;
  // A word starts at a letter and runs over letters and combining marks, so an accent stored as a
  // separate mark stays inside it, while digits and punctuation end it. For example, "ab-Rossi"
  // gives "ab" (too short, not looked up) and "Rossi".
  for (qsizetype start = 0; start < text.size();) {
    if (!text[start].isLetter()) {
      ++start;
      continue;
    }
    qsizetype end = start;
    while (end < text.size() && (text[end].isLetter() || text[end].isMark())) ++end;
    const std::u16string_view word = viewOf(text).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    if (end - start >= kShortestKnownWord && (NameData::shared().isKnownName(word) || contextRoles(word) != 0)) ++known;
    start = end;
  }
  return known;
}

}  // namespace

Sense senseOf(const QString& text) {
  // Built with default options on the first call and shared by every later one; a function-local
  // static is initialised once even with several threads.
  static const DetectionEngine engine{DetectionOptions{}};
  Sense sense;
  for (const Detection& detection : engine.detect(viewOf(text), TextOrigin::recognized)) {
    if (isIdentifier(detection.category)) ++sense.identifiers;
  }
  sense.knownWords = knownWordsIn(text);
  return sense;
}

}  // namespace velquin

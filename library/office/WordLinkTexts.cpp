// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/WordLinkTexts.h"

#include <algorithm>

#include "library/office/VisibleText.h"

namespace velquin {

std::vector<QString> linkTexts(const RichText& text) {
  std::vector<QString> texts;
  const auto add = [&](const QString& value) {
    // Empty strings are skipped and a repeat keeps its first place; the linear search is quadratic
    // in the number of distinct texts.
    if (!value.isEmpty() && std::find(texts.begin(), texts.end(), value) == texts.end()) texts.push_back(value);
  };
  for (const RichTextRun& run : text.runs()) {
    // The target is added percent-decoded, as its visible text.
    if (!run.attributes.link.isEmpty()) add(linkText(run.attributes.link).visible);
    add(run.attributes.tooltip);
  }
  return texts;
}

QString reviewText(const RichText& text) {
  QString review = text.text();
  // Each link text follows a "\n" after the document text, so the text's own offsets stay
  // unchanged.
  for (const QString& link : linkTexts(text)) review += u'\n' + link;
  return review;
}

}  // namespace velquin

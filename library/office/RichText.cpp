// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/RichText.h"

#include <algorithm>

namespace velquin {

namespace {

// Clamps the start into [0, length], then the count into what remains after that start. With
// length 10, {8, 5} becomes {8, 2}; {-3, 4} becomes {0, 4}; {12, 1} becomes {10, 0}.
RichTextRange clamped(RichTextRange range, qsizetype length) {
  const qsizetype start = std::clamp<qsizetype>(range.start, 0, length);
  const qsizetype count = std::clamp<qsizetype>(range.length, 0, length - start);
  return {start, count};
}

}  // namespace

void RichText::append(const QString& text, const RichTextAttributes& attributes) {
  // Empty text returns early so that no zero-length run is ever created.
  if (text.isEmpty()) return;
  if (!runs_.empty() && runs_.back().attributes == attributes) {
    runs_.back().length += text.size();
  } else {
    // The new run starts at the current text length, read before the text is appended below.
    runs_.push_back({text_.size(), text.size(), attributes});
  }
  text_ += text;
}

void RichText::append(char16_t character, const RichTextAttributes& attributes) {
  append(QString(QChar(character)), attributes);
}

// upper_bound finds the first run starting after `position`; the run before it holds the position.
// With runs starting at 0, 5 and 9, position 7 gives index 1. This needs a non-empty run list
// whose first run starts at or before `position`.
std::size_t RichText::runIndexAt(qsizetype position) const {
  const auto found = std::upper_bound(runs_.begin(), runs_.end(), position,
                                      [](qsizetype value, const RichTextRun& run) { return value < run.start; });
  return static_cast<std::size_t>(std::distance(runs_.begin(), found)) - 1;
}

RichTextAttributes RichText::attributesAt(qsizetype position) const {
  // This bounds check also keeps runIndexAt away from an empty run list.
  if (position < 0 || position >= text_.size()) return {};
  return runs_[runIndexAt(position)].attributes;
}

void RichText::replaceLastCharacter(char16_t character) {
  // One code unit replaces one, so every run keeps its length and the last run's attributes now
  // cover the new character.
  if (!text_.isEmpty()) text_.back() = QChar(character);
}

void RichText::replace(const std::vector<RichTextReplacement>& replacements) {
  qsizetype resultLength = text_.size();
  for (const RichTextReplacement& replacement : replacements) resultLength += replacement.text.size();
  RichText result;
  // The old length plus every new text is an upper bound on the result, so one reservation
  // suffices.
  result.reserve(resultLength);
  std::size_t run = 0;
  qsizetype copied = 0;
  // Appends the text from `copied` up to `end`, run by run, with its attributes.
  const auto copyUpTo = [&](qsizetype end) {
    while (copied < end) {
      while (runs_[run].start + runs_[run].length <= copied) ++run;
      const qsizetype piece = std::min(end, runs_[run].start + runs_[run].length) - copied;
      result.append(text_.mid(copied, piece), runs_[run].attributes);
      copied += piece;
    }
  };
  for (const RichTextReplacement& replacement : replacements) {
    RichTextRange range = clamped(replacement.range, text_.size());
    // A range overlapping the one before it is cut to start where copying stopped: with `copied`
    // at 6, {4, 5} becomes {6, 3}, and {4, 1} becomes an empty range at 6.
    if (range.start < copied) {
      range.length = std::max<qsizetype>(0, range.start + range.length - copied);
      range.start = copied;
    }
    copyUpTo(range.start);
    // attributesAt reads the old text, because `*this` changes only at the end. An empty range at
    // 5 takes the attributes of position 4; on an empty text this yields default attributes.
    const qsizetype attributesFrom = range.length > 0 || range.start == 0 ? range.start : range.start - 1;
    // append ignores empty text, so an empty replacement just erases its range.
    result.append(replacement.text, attributesAt(attributesFrom));
    copied = range.start + range.length;
  }
  // Copies the tail after the last replacement, or the whole text when there are no replacements.
  copyUpTo(text_.size());
  *this = std::move(result);
}

void RichText::removeAttribute(RichTextAttribute attribute) {
  // A default-constructed value gives each attribute its default.
  const RichTextAttributes plain;
  for (RichTextRun& run : runs_) {
    RichTextAttributes& a = run.attributes;
    switch (attribute) {
      case RichTextAttribute::bold: a.bold = plain.bold; break;
      case RichTextAttribute::italic: a.italic = plain.italic; break;
      case RichTextAttribute::underline: a.underline = plain.underline; break;
      case RichTextAttribute::fontSize: a.fontSize = plain.fontSize; break;
      case RichTextAttribute::fontFamily: a.fontFamily = plain.fontFamily; break;
      case RichTextAttribute::link: a.link = plain.link; break;
      case RichTextAttribute::tooltip: a.tooltip = plain.tooltip; break;
      case RichTextAttribute::attachment: a.attachment = plain.attachment; break;
    }
  }
  // Resetting an attribute can make neighbouring runs equal, so they are merged again.
  normalize();
}

std::vector<RichTextRange> RichText::attachmentRanges() const {
  std::vector<RichTextRange> ranges;
  for (const RichTextRun& run : runs_) {
    // Produces one range per run that carries the attachment attribute.
    if (run.attributes.attachment) ranges.push_back({run.start, run.length});
  }
  return ranges;
}

void RichText::normalize() {
  std::vector<RichTextRun> merged;
  merged.reserve(runs_.size());
  qsizetype position = 0;
  for (RichTextRun& run : runs_) {
    // Zero-length runs are dropped, and starts are recomputed from the running position so runs
    // stay contiguous from 0.
    if (run.length <= 0) continue;
    if (!merged.empty() && merged.back().attributes == run.attributes) {
      merged.back().length += run.length;
    } else {
      merged.push_back({position, run.length, std::move(run.attributes)});
    }
    position += run.length;
  }
  runs_ = std::move(merged);
}

}  // namespace velquin

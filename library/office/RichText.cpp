// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/RichText.h"

#include <algorithm>

namespace velquin {

namespace {

RichTextRange clamped(RichTextRange range, qsizetype length) {
  const qsizetype start = std::clamp<qsizetype>(range.start, 0, length);
  const qsizetype count = std::clamp<qsizetype>(range.length, 0, length - start);
  return {start, count};
}

}  // namespace

void RichText::append(const QString& text, const RichTextAttributes& attributes) {
  if (text.isEmpty()) return;
  if (!runs_.empty() && runs_.back().attributes == attributes) {
    runs_.back().length += text.size();
  } else {
    runs_.push_back({text_.size(), text.size(), attributes});
  }
  text_ += text;
}

void RichText::append(char16_t character, const RichTextAttributes& attributes) {
  append(QString(QChar(character)), attributes);
}

std::size_t RichText::runIndexAt(qsizetype position) const {
  const auto found = std::upper_bound(runs_.begin(), runs_.end(), position,
                                      [](qsizetype value, const RichTextRun& run) { return value < run.start; });
  return static_cast<std::size_t>(std::distance(runs_.begin(), found)) - 1;
}

RichTextAttributes RichText::attributesAt(qsizetype position) const {
  if (position < 0 || position >= text_.size()) return {};
  return runs_[runIndexAt(position)].attributes;
}

void RichText::replace(RichTextRange range, const QString& text) {
  range = clamped(range, text_.size());
  RichTextAttributes inserted;
  if (range.length > 0 || range.start == 0) {
    inserted = attributesAt(range.start);
  } else {
    inserted = attributesAt(range.start - 1);
  }
  const qsizetype end = range.start + range.length;
  if (end == text_.size() && !runs_.empty() && range.start >= runs_.back().start) {
    // The range lies in the last run: edit the tail in place, in constant time.
    runs_.back().length -= range.length;
    if (runs_.back().length == 0) runs_.pop_back();
    text_.truncate(range.start);
    append(text, inserted);
    return;
  }
  std::vector<RichTextRun> result;
  result.reserve(runs_.size() + 2);
  bool placed = false;
  auto place = [&] {
    if (!placed) result.push_back({0, text.size(), inserted});
    placed = true;
  };
  for (const RichTextRun& run : runs_) {
    const qsizetype runEnd = run.start + run.length;
    if (run.start < range.start) {
      result.push_back({0, std::min(runEnd, range.start) - run.start, run.attributes});
    }
    if (runEnd >= range.start) place();
    if (runEnd > end) {
      const qsizetype from = std::max(run.start, end);
      result.push_back({0, runEnd - from, run.attributes});
    }
  }
  place();
  text_.replace(range.start, range.length, text);
  runs_ = std::move(result);
  normalize();
}

void RichText::erase(RichTextRange range) { replace(range, QString()); }

void RichText::removeAttribute(RichTextAttribute attribute) {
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
  normalize();
}

std::vector<RichTextRange> RichText::attachmentRanges() const {
  std::vector<RichTextRange> ranges;
  for (const RichTextRun& run : runs_) {
    if (run.attributes.attachment) ranges.push_back({run.start, run.length});
  }
  return ranges;
}

void RichText::normalize() {
  std::vector<RichTextRun> merged;
  merged.reserve(runs_.size());
  qsizetype position = 0;
  for (RichTextRun& run : runs_) {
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

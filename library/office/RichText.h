// SPDX-License-Identifier: GPL-3.0-or-later
// RichText: the one model every word-processing reader produces and the docx writer
// consumes. It is UTF-16 text plus a list of attribute runs that cover the text
// exactly, without gaps, adjacent runs never carrying equal attributes.
//
// Text conventions: "\n" ends a paragraph, U+2028 is a line break, "\t" a tab, and a
// picture or embedded object is one U+FFFC whose run carries the attachment attribute.
// Positions and lengths are UTF-16 code units; ranges outside the text are clamped.
#pragma once

#include <QString>

#include <cstddef>
#include <vector>

namespace velquin {

struct RichTextAttributes {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  double fontSize = 0;  // in points; 0 means "not set"
  QString fontFamily;
  QString link;
  QString tooltip;
  bool attachment = false;

  bool operator==(const RichTextAttributes&) const = default;
};

enum class RichTextAttribute { bold, italic, underline, fontSize, fontFamily, link, tooltip, attachment };

struct RichTextRange {
  qsizetype start = 0;
  qsizetype length = 0;
  bool operator==(const RichTextRange&) const = default;
};

// One range of the text and the text that takes its place.
struct RichTextReplacement {
  RichTextRange range;
  QString text;
};

struct RichTextRun {
  qsizetype start = 0;
  qsizetype length = 0;
  RichTextAttributes attributes;
};

class RichText {
 public:
  const QString& text() const { return text_; }
  qsizetype length() const { return text_.size(); }
  const std::vector<RichTextRun>& runs() const { return runs_; }

  // Makes room for `length` code units in total, so that long documents grow without
  // repeated reallocation.
  void reserve(qsizetype length) { text_.reserve(length); }

  // Appends text carrying the given attributes (merged into the last run when equal).
  void append(const QString& text, const RichTextAttributes& attributes);
  void append(char16_t character, const RichTextAttributes& attributes);

  // Attributes of the character at position; default attributes outside the text.
  RichTextAttributes attributesAt(qsizetype position) const;

  // Turns the last character into `character`, keeping its attributes, in constant
  // time; does nothing to an empty text.
  void replaceLastCharacter(char16_t character);

  // Replaces each range with its text in one pass, in time linear in the text and
  // the replacements. The ranges are in order and do not overlap (they may touch); a
  // range starting before the end of the one before it is taken to start there.
  // Each new text takes the attributes of the first character it replaces, or for
  // an empty range those of the preceding character (of the first character when
  // the range starts at 0), as the text stood before the call. An empty new text
  // erases its range.
  void replace(const std::vector<RichTextReplacement>& replacements);

  // Resets one attribute to its default over the whole text.
  void removeAttribute(RichTextAttribute attribute);

  // Every maximal range whose characters carry the attachment attribute, in order.
  std::vector<RichTextRange> attachmentRanges() const;

 private:
  void normalize();
  std::size_t runIndexAt(qsizetype position) const;

  QString text_;
  std::vector<RichTextRun> runs_;
};

}  // namespace velquin

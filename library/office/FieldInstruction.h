// SPDX-License-Identifier: GPL-3.0-or-later
// Fields of word-processing documents: the state of nested fields while a reader walks
// a story, and the one instruction whose result keeps an attribute, HYPERLINK.
//
// A field runs begin -> instruction -> separate -> result -> end, and fields nest.
// Text is part of an instruction while any open field is still before its separator;
// readers drop it. Result text takes the link of the innermost HYPERLINK field around
// it. Every operation takes constant time, whatever the nesting.
#pragma once

#include <QString>

#include <cstddef>
#include <vector>

namespace velquin {

// The target of a HYPERLINK field instruction (` HYPERLINK "https://x" \o "tip"`):
// the first quoted argument, or "#" + the \l bookmark argument; empty for any other
// instruction.
QString hyperlinkTarget(const QString& instruction);

class FieldStack {
 public:
  static constexpr std::size_t maxDepth = 1024;
  static constexpr qsizetype maxInstructionLength = 65536;

  // Opens a field; false (and nothing opened) when maxDepth fields are already open.
  bool begin();
  // Ends the instruction of the innermost field, if it is still in it.
  void separate();
  // Closes the innermost field, if any.
  void end();

  bool inInstruction() const { return instructions_ > 0; }
  // Instruction text of the innermost field while it is in its instruction; text
  // beyond maxInstructionLength is ignored.
  void addInstruction(const QString& text);
  // The link result text takes here; empty outside HYPERLINK results.
  QString link() const { return fields_.empty() ? QString() : fields_.back().link; }

 private:
  struct Field {
    bool instruction = true;
    QString code;
    QString link;  // its own HYPERLINK target, else that of the field around it
  };
  std::vector<Field> fields_;
  std::size_t instructions_ = 0;
};

}  // namespace velquin

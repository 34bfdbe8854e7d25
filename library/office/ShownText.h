// SPDX-License-Identifier: GPL-3.0-or-later
// A text an office part shows outside its cells, tied to where it is stored so that
// ranges of it can be replaced there: an element's text, one of its attributes, or
// the runs of a paragraph, read together as one coded text (VisibleText.h).
//
// replace() writes the text back with the replacements made: into the attribute, or
// into the first element, the other elements (later runs) emptied, so a value split
// over runs leaves no piece behind.
#pragma once

#include <libxml/tree.h>

#include <string>
#include <vector>

#include "library/office/VisibleText.h"

namespace velquin {

struct ShownText {
  std::vector<xmlNode*> elements;
  std::string attribute;  // empty for the elements' text
  VisibleText text;

  void replace(const std::vector<VisibleText::Replacement>& replacements) const;
};

}  // namespace velquin

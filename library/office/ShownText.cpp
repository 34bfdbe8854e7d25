// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/ShownText.h"

#include "library/office/XmlNode.h"

namespace velquin {

// Precondition: elements is not empty. In attribute mode only the first element's attribute is
// rewritten. Otherwise the first element gets the whole replaced text and each later element is
// set to empty text.
void ShownText::replace(const std::vector<VisibleText::Replacement>& replacements) const {
  const std::string replaced = text.replaced(replacements).toStdString();
  if (!attribute.empty()) {
    xml::setAttribute(elements.front(), attribute, replaced);
    return;
  }
  xml::setText(elements.front(), replaced);
  for (std::size_t i = 1; i < elements.size(); ++i) xml::setText(elements[i], "");
}

}  // namespace velquin

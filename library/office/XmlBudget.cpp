// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/XmlBudget.h"

#include "library/office/OfficePackage.h"

namespace velquin {

// Each suffix is compared through samePartName; a name shorter than a suffix is skipped. For
// example, "sheet1.XML" matches ".xml".
bool isXmlPartName(std::string_view name) {
  for (const std::string_view suffix : {std::string_view(".xml"), std::string_view(".rels"), std::string_view(".vml")}) {
    if (name.size() >= suffix.size() && samePartName(name.substr(name.size() - suffix.size()), suffix)) return true;
  }
  return false;
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/documents/WordDocumentType.h"

#include <array>
#include <utility>

#include "library/documents/TypeIdentifier.h"

namespace velquin {

std::optional<WordDocumentType> wordDocumentType(const QString& type) {
  // Each rule uses conformsTo, so a type that inherits one of these four also counts.
  static const std::array<std::pair<QString, WordDocumentType>, 4> rules{{
      {TypeIdentifier::kDocx, WordDocumentType::docx},
      {TypeIdentifier::kDoc, WordDocumentType::doc},
      {TypeIdentifier::kOdt, WordDocumentType::odt},
      {TypeIdentifier::kRtf, WordDocumentType::rtf},
  }};
  // The first rule that matches, in table order, decides the result.
  for (const auto& [ruleType, documentType] : rules) {
    if (TypeIdentifier::conformsTo(type, ruleType)) {
      return documentType;
    }
  }
  return std::nullopt;
}

}  // namespace velquin

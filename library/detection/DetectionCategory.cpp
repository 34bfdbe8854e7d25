// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/DetectionCategory.h"

namespace velquin {
namespace {

// raw is the stable key parsed back by detectionCategoryFromRawValue(), title is shown in the
// review, placeholder replaces redacted text and priority ranks overlaps, lower winning.
struct CategoryAttributes {
  std::string_view raw;
  std::string_view title;
  std::string_view placeholder;
  int priority;
};

// Indexed by the enumeration's declaration order.
constexpr std::array<CategoryAttributes, 10> kAttributes{{
    {"iban", "IBAN", "[IBAN]", 1},
    {"taxCode", "Tax codes", "[TAX CODE]", 4},
    {"vatNumber", "VAT numbers", "[VAT NUMBER]", 5},
    {"paymentCard", "Cards", "[CARD]", 2},
    {"email", "Email", "[EMAIL]", 6},
    {"phone", "Phone numbers", "[PHONE]", 7},
    {"deviceID", "Device IDs", "[DEVICE ID]", 3},
    {"secret", "API keys", "[API KEY]", 0},
    {"personName", "Names", "[NAME]", 8},
    {"customTerm", "Custom terms", "[REDACTED]", 9},
}};

// Indexes kAttributes by the enumerator's value, so its rows must follow the declaration order; a
// new category needs a row here, an entry in kAll and both sizes raised.
const CategoryAttributes& attributes(DetectionCategory category) {
  return kAttributes[static_cast<std::size_t>(category)];
}

}  // namespace

// A function-local constant array, returned by reference, so callers share one instance.
const std::array<DetectionCategory, 10>& allDetectionCategories() {
  static constexpr std::array<DetectionCategory, 10> kAll{
      DetectionCategory::iban,     DetectionCategory::taxCode,
      DetectionCategory::vatNumber, DetectionCategory::paymentCard,
      DetectionCategory::email,    DetectionCategory::phone,
      DetectionCategory::deviceID, DetectionCategory::secret,
      DetectionCategory::personName, DetectionCategory::customTerm};
  return kAll;
}

std::string_view rawValue(DetectionCategory category) { return attributes(category).raw; }

// Linear search over the ten categories; the match is case-sensitive, so "IBAN" gives nothing.
std::optional<DetectionCategory> detectionCategoryFromRawValue(std::string_view raw) {
  for (DetectionCategory category : allDetectionCategories()) {
    if (attributes(category).raw == raw) return category;
  }
  return std::nullopt;
}

std::string_view title(DetectionCategory category) { return attributes(category).title; }

std::string_view placeholder(DetectionCategory category) {
  return attributes(category).placeholder;
}

// Read from the table, not from declaration order: secret wins over iban.
int priority(DetectionCategory category) { return attributes(category).priority; }

}  // namespace velquin

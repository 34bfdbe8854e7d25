// SPDX-License-Identifier: GPL-3.0-or-later
// The ten categories of sensitive data, with their fixed attributes.
//
// Declaration order (allCases) is the order of the review's groups and of the
// per-category counts. priority() is a separate table used only to resolve
// overlapping detections: lower wins. Raw values are exact and case-sensitive.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace velquin {

enum class DetectionCategory {
  iban,
  taxCode,
  vatNumber,
  paymentCard,
  email,
  phone,
  deviceID,
  secret,
  personName,
  customTerm,
};

// Every category in declaration order: iban first, customTerm last.
const std::array<DetectionCategory, 10>& allDetectionCategories();

// "iban", "taxCode", ...: the category's raw value.
std::string_view rawValue(DetectionCategory category);

// The category whose raw value equals `raw` exactly; nothing for any other string.
std::optional<DetectionCategory> detectionCategoryFromRawValue(std::string_view raw);

// Shown in the review, e.g. "IBAN", "Tax codes".
std::string_view title(DetectionCategory category);

// Written into redacted copies, e.g. "[IBAN]"; a custom term becomes "[REDACTED]".
std::string_view placeholder(DetectionCategory category);

// Overlap priority, lower wins: secret 0, iban 1, paymentCard 2, deviceID 3,
// taxCode 4, vatNumber 5, email 6, phone 7, personName 8, customTerm 9.
int priority(DetectionCategory category);

}  // namespace velquin

// Hashes the raw value text, so containers keyed by category hash the raw value.
template <>
struct std::hash<velquin::DetectionCategory> {
  std::size_t operator()(velquin::DetectionCategory category) const noexcept {
    return std::hash<std::string_view>{}(velquin::rawValue(category));
  }
};

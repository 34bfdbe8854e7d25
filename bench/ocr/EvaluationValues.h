// SPDX-License-Identifier: GPL-3.0-or-later
// Valid identifiers of every fixed-format category, made from a seeded random
// generator, for the recognition evaluation.
//
// plantedValues() gives nine labelled values, one of each kind in this order:
// grouped IBAN, plain IBAN, tax code, VAT number, payment card, mobile phone,
// e-mail, IMEI, API key. Every value passes its category's check (MOD 97-10,
// tax-code check letter, VAT check digit, Luhn); letters are drawn from the whole
// alphabet, so look-alike pairs (S/5, I/1, O/0, l/1) occur. The same generator
// state always gives the same values.
#pragma once

#include <QString>

#include <random>
#include <vector>

#include "library/detection/DetectionCategory.h"

namespace velquin::evaluation {

struct PlantedValue {
  QString kind;   // "iban grouped", "iban plain", "tax code", ...
  QString label;  // drawn before the value, e.g. "Codice fiscale:"
  QString text;   // the value as drawn
  DetectionCategory category;
};

std::vector<PlantedValue> plantedValues(std::mt19937& random);

}  // namespace velquin::evaluation

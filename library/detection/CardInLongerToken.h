// SPDX-License-Identifier: GPL-3.0-or-later
// Card-number candidates that are pieces of longer tokens.
//
// `dropCardsInLongerTokens` removes the cards that touch, on either side, an
// ASCII letter or "_" (a hexadecimal hash, an identifier: "commit
// 68b59bbc42ba9ec69496758743924d54a95742f0"), a "." with a digit beyond it (the
// digits of a decimal: "1277.4573863636363") or a "-" with a letter before it (a
// name with a number: "fuzzer-6651660668502016"), and those that are a path
// segment after a segment naming a record that is no card (a fuzzing test case
// or a feature: "oss-fuzz.com/testcase-detail/5390364397928448"). A printed card
// stands apart from words and other numbers; it may also follow a brand word or
// abbreviation and a dash ("VISA-4111111111111111", "MC-5555555555554444",
// brands in ContextWords) or be a segment of a path or web address
// ("user/4111111111111111", "/v1/cards/4111111111111111/charges"), and stays a
// card there.
#pragma once

#include <string_view>
#include <vector>

#include "library/detection/Detection.h"

namespace velquin {

void dropCardsInLongerTokens(std::u16string_view text, std::vector<Detection>& cards);

}  // namespace velquin

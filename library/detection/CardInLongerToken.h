// SPDX-License-Identifier: GPL-3.0-or-later
// Card-number candidates that are pieces of longer tokens.
//
// `dropCardsInLongerTokens` removes the cards that touch, on either side, an
// ASCII letter or "_" (a hexadecimal hash, an identifier: "commit
// 68b59bbc42ba9ec69496758743924d54a95742f0"), a "." with a digit beyond it (the
// digits of a decimal: "1277.4573863636363") or a "-" with a letter before it (a
// name with a number: "fuzzer-6651660668502016"), and those that are a path
// segment after a segment naming a record that is no card (a fuzzing test case
// or a feature: "oss-fuzz.com/testcase-detail/5390364397928448"), and those that
// are a segment of a path or link ("/" or "\" right before them) or the stem of a
// file name ("." and a file ending after them) with no card word, brand or expiry
// on their line ("shop.example/admin/orders/5672019860395",
// "/var/cache/app/6370374244797.json": the ids of records and files). A printed
// card stands apart from words and other numbers; it may also follow a brand word
// or abbreviation and a dash ("VISA-4111111111111111", "MC-5555555555554444",
// brands and card words in ContextWords) or be a segment of a link beside a card
// or payment word or an expiry ("/v1/cards/4111111111111111/charges",
// "https://shop.example/pay/4111111111111111", "carta scad. 11/27:
// files/4111111111111111.pdf"), and stays a card there.
#pragma once

#include <string_view>
#include <vector>

#include "library/detection/Detection.h"

namespace velquin {

void dropCardsInLongerTokens(std::u16string_view text, std::vector<Detection>& cards);

}  // namespace velquin

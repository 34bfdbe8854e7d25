// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/detection/PaymentCardDetector.h"
#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::describe;
using testing::utf16;

using Case = testing::DetectorCase;

// Checks PaymentCardDetector through tables of cases, each a label, a UTF-8 input and the expected
// detections written as category, start, end and value, all run by
// testing::expectCasesInBothModes. Candidates are digit runs, with single spaces or hyphens
// between groups, that must pass the Luhn check and the brand rule on prefix and length. A
// candidate that fails with separators is retried on spans of its whole groups, longest first.
// Further tables reject tables, dumps, hashes, decimals and digits joined to words, and they
// require a card word, brand or expiry on the line for numbers inside links and file names.
// BrandRule calls brandAccepts directly.
TEST(PaymentCardDetector, Cases) {
  // The end offset is exclusive: the first card spans 0 to 16, and the next one, after a single
  // space, starts at 17. The remaining cases give no detection when groups are split by two
  // spaces, when the number fails the Luhn check, when it has no accepted prefix and length, when
  // it has twenty digits, or when a digit touches it. When groups separate the digits, the card
  // inside the run is still found; a run without separators stays whole and fails.
  const Case cases[] = {
      {"brands", "4111111111111111 5555555555554444 378282246310005 3530111333300000",
       {"paymentCard 0 16 4111111111111111", "paymentCard 17 33 5555555555554444",
        "paymentCard 34 49 378282246310005", "paymentCard 50 66 3530111333300000"}},
      {"more brands", "6759649826438453, 36227206271667, 2223000048410010, 4222222222222",
       {"paymentCard 0 16 6759649826438453", "paymentCard 18 32 36227206271667",
        "paymentCard 34 50 2223000048410010", "paymentCard 52 65 4222222222222"}},
      {"groups of four with spaces", "Carta 4111 1111 1111 1111.", {"paymentCard 6 25 4111 1111 1111 1111"}},
      {"groups of four with hyphens", "4111-1111-1111-1111", {"paymentCard 0 19 4111-1111-1111-1111"}},
      {"two spaces between groups", "4111  1111  1111  1111", {}},
      {"Luhn-valid without a brand", "1234567812345670", {}},
      {"Luhn failure", "4111111111111112", {}},
      {"a 4 at 15 digits", "411111111111116", {}},
      {"34 at 16 digits", "3411111111111111", {}},
      {"2 outside 2221..2720", "2220999999999999 2721000000000007", {}},
      {"a twentieth digit", "41111111111111111113", {}},
      {"digit right before", "x94111111111111111", {}},
      // A failed candidate is tried on its whole digit groups.
      {"expiry after the number", "Visa 4111 1111 1111 1111 12/26 123",
       {"paymentCard 5 24 4111 1111 1111 1111"}},
      {"CVV group after the number", "4111 1111 1111 1111 123", {"paymentCard 0 19 4111 1111 1111 1111"}},
      {"stray digit before the number", "MC2 2223000048410010", {"paymentCard 4 20 2223000048410010"}},
      {"card, expiry and CVV row", "5555 5555 5555 4444 0127 999",
       {"paymentCard 0 19 5555 5555 5555 4444"}},
      {"longest sub-span first", "1 4111 1111 1111 1111 1", {"paymentCard 2 21 4111 1111 1111 1111"}},
      {"without separators a failed candidate stays whole", "94111111111111111", {}},
      {"two cards in one chain", "4111 1111 1111 1111 5555 5555 5555 4444",
       {"paymentCard 0 19 4111 1111 1111 1111", "paymentCard 20 39 5555 5555 5555 4444"}},
      {"fullwidth digits have no ASCII brand", "\xEF\xBC\x94" "111111111111111", {}},
  };
  testing::expectCasesInBothModes<PaymentCardDetector>(cases);
}

TEST(PaymentCardDetector, NumberTablesDumpsAndLongerTokensHoldNoCards) {
  // Runs of many equal groups, as in tables and dumps, give nothing even where a span inside them
  // might pass. A card-length span followed by a short group, such as a CVV, keeps the card
  // without that group. Digits joined to letters, underscores, a hash, path text or a decimal
  // point are no candidates. A sentence dot, a spaced dash or brackets around the number still let
  // it through.
  const Case cases[] = {
      {"hex dump", "0000010 68 00 71 00 77 00 68 00 65 00 72 00 0a 00", {}},
      {"table of four-digit groups", "  6282 6319 6357 6394 6432 6469 6507 6545 6583 6621 ", {}},
      {"table of five-digit groups", "  56726 56860 56994 57129 57263 57398 57533 57668 57804 57939 ", {}},
      {"dashed table", "6282-6319-6357-6394-6432-6469-6507-6545-6583-6621", {}},
      {"retry over five-digit groups", "1 57533 57668 57804", {}},
      {"retry over small groups", "Visa 41 11 11 11 11 11 11 11 5", {}},
      {"Amex with a CVV", "3782 822463 10005 1234", {"paymentCard 0 17 3782 822463 10005"}},
      {"Diners with a CVV", "3056 930902 5904 123", {"paymentCard 0 16 3056 930902 5904"}},
      {"card after a table row", "6282 6319 6357\n4111 1111 1111 1111", {"paymentCard 15 34 4111 1111 1111 1111"}},
      {"thirteen digits in groups", "4222 2222 2222 2", {"paymentCard 0 16 4222 2222 2222 2"}},
      {"digits of a commit hash", "commit 68b59bbc42ba9ec69496758743924d54a95742f0", {}},
      {"digits of a decimal", "{ 1.0000000000000001e-275, 1277.4573863636363, }", {}},
      {"integer part of a decimal", "x = 4111111111111111.5", {}},
      {"number after a name", "testcase-minimized-hb-subset-fuzzer-6651660668502016 | Bin", {}},
      {"path segment", "https://oss-fuzz.com/testcase-detail/5390364397928448.", {}},
      {"identifier", "card_4111111111111111", {}},
      {"card at the end of a sentence", "Carta: 4111 1111 1111 1111.", {"paymentCard 7 26 4111 1111 1111 1111"}},
      {"card after a dash", "Visa - 4111111111111111", {"paymentCard 7 23 4111111111111111"}},
      {"card in brackets", "(4111-1111-1111-1111)", {"paymentCard 1 20 4111-1111-1111-1111"}},
  };
  testing::expectCasesInBothModes<PaymentCardDetector>(cases);
}

TEST(PaymentCardDetector, NumbersInLinksAndFileNamesNeedACardWordBrandOrExpiry) {
  // A number in a URL path or file name counts only when the line also holds a card or payment
  // word, a brand, or an expiry date, long or short, before or after it. A number after an equals
  // sign counts without any of these.
  const Case cases[] = {
      {"order id in a shop's link", "https://shop.example.com/admin/orders/5672019860395", {}},
      {"cached file", "/var/cache/app/6370374244797.json", {}},
      {"file name alone", "allegato 4111111111111111.pdf inviato", {}},
      {"Windows path", "C:\\Scansioni\\4111111111111111.png", {}},
      {"user id in a link", "https://example.com/user/4111111111111111", {}},
      {"archive path with a month in it", "/archivio/2024/05/5672019860395", {}},
      {"card word in the link", "GET /v1/cards/4111111111111111/charges", {"paymentCard 14 30 4111111111111111"}},
      {"payment word in the link", "https://shop.example/pay/4111111111111111",
       {"paymentCard 25 41 4111111111111111"}},
      {"Italian card word on the line", "Carta del cliente: docs/4111111111111111.pdf",
       {"paymentCard 24 40 4111111111111111"}},
      {"brand on the line", "Visa /wallet/4111111111111111", {"paymentCard 13 29 4111111111111111"}},
      {"expiry on the line", "scad. 09/2027 /wallet/5555555555554444", {"paymentCard 22 38 5555555555554444"}},
      {"short expiry after it", "/wallet/5555555555554444 11/27", {"paymentCard 8 24 5555555555554444"}},
      {"card after an equals sign stays a card", "/checkout?n=4111111111111111",
       {"paymentCard 12 28 4111111111111111"}},
  };
  testing::expectCasesInBothModes<PaymentCardDetector>(cases);
}

TEST(PaymentCardDetector, BrandRule) {
  // Each row names a prefix and the lengths brandAccepts must accept for it, either as an
  // inclusive range or as an explicit list.
  struct Row {
    const char* prefix;
    int accepted[2];  // inclusive range of accepted lengths; {0, 0} for none
    std::vector<int> only;  // when the accepted lengths are not a range
  };
  // The prefixes bracket each range from both sides. 3528 and 3589 are accepted for 16 to 19
  // digits while 3527 and 3590 are not, and 2221 and 2720 for 16 while 2220 and 2721 are not. A
  // longer prefix can accept where its shorter one does not, as 3528 against 35 shows, and 4 takes
  // only 13, 16 or 19 digits.
  const Row rows[] = {
      {"4", {0, 0}, {13, 16, 19}}, {"34", {15, 15}, {}},   {"37", {15, 15}, {}},
      {"3528", {16, 19}, {}},      {"3589", {16, 19}, {}}, {"3527", {0, 0}, {}},
      {"3590", {0, 0}, {}},        {"300", {14, 19}, {}},  {"305", {14, 19}, {}},
      {"306", {0, 0}, {}},         {"36", {14, 19}, {}},   {"38", {14, 19}, {}},
      {"39", {14, 19}, {}},        {"35", {0, 0}, {}},     {"31", {0, 0}, {}},
      {"51", {16, 16}, {}},        {"55", {16, 16}, {}},   {"50", {12, 19}, {}},
      {"56", {12, 19}, {}},        {"59", {12, 19}, {}},   {"2221", {16, 16}, {}},
      {"2720", {16, 16}, {}},      {"2220", {0, 0}, {}},   {"2721", {0, 0}, {}},
      {"6", {12, 19}, {}},         {"0", {0, 0}, {}},      {"1", {0, 0}, {}},
      {"7", {0, 0}, {}},           {"8", {0, 0}, {}},      {"9", {0, 0}, {}},
  };
  for (const Row& row : rows) {
    // Lengths 10 to 21 reach past every accepted range on both sides.
    for (int length = 10; length <= 21; ++length) {
      std::string digits = row.prefix;
      // The prefix is padded with zeros to the length. Many results are not Luhn-valid, such as 4
      // followed by twelve zeros, yet some must be accepted, so brandAccepts judges prefix and
      // length alone.
      digits.resize(static_cast<std::size_t>(length), '0');
      // The check accepted[0] > 0 turns the {0, 0} row into one with no accepted length.
      const bool expected = row.only.empty()
                                ? (length >= row.accepted[0] && length <= row.accepted[1] && row.accepted[0] > 0)
                                : std::find(row.only.begin(), row.only.end(), length) != row.only.end();
      EXPECT_EQ(PaymentCardDetector::brandAccepts(utf16(digits)), expected) << digits;
    }
  }
}

}  // namespace
}  // namespace velquin

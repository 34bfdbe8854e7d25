// SPDX-License-Identifier: GPL-3.0-or-later
// Phone-number candidates that are pieces of other numbers or codes.
//
// `isNumberLookAlike` is true for a candidate at [start, end) of `text` that is
//   - part of a decimal number: a "." right before it with no letter before that
//     ("134.039001", ".0345678"), or a "." and a digit right after it
//     ("134.039001 61.706001");
//   - a signed number: a "-" right before it with no letter or digit before
//     that ("{-32 -250 1048 750}"), or an escape: a "\" right before it;
//   - the date before a clock time: ":" and two digits right after it
//     ("05-14 23:45");
//   - opened by a lone digit: its first group of digits is one digit followed by
//     a space, ".", ",", "-" or "/" ("0 9.9626", "0-306-40615-2", "3.8.0 - 2013"),
//     with no "+" in it;
//   - inside an identifier, a dotted token or a file name: an ASCII letter or
//     "_" touches it on either side, a "." stands on both sides with a letter
//     after it ("B.11.X.32509-32512.GP"), or a "." and a file ending follow it
//     ("012525.html");
//   - a version: "+" or "~" and a letter or digit follow it ("0.42.19-1+deb12u5");
//   - the digits counting up, six or more ("0123456789");
// and, unless a phone word (ContextWords) stands on its line, in running text or
// in a key ("Cell. 333.1234567 - 338.7654321", "Telefono cliente: 333 1234567",
// "WhatsApp: wa.me/393331234567"):
//   - a segment of a path or web address: a "/" with a letter or digit before
//     it opens it ("github.com/nodejs/node/commit/3982919317");
//   - itself a decimal: digits, one "," and digits ("37,7749295"), or digits,
//     one "." and digits where the digits before the "." are neither an area
//     code (0 and one to three digits) nor a mobile prefix (3 and two digits)
//     ("0.958033", "37.7749295", "[3581736.601]"), or those after it are one or
//     two (an amount, "0345678.25"), or, before a mobile prefix's ".", a "-"
//     stands right before it or another number (digits, or digits, "." and
//     digits) is its neighbour on the line, apart by spaces, tabs, ",", ";" or
//     brackets ("[1 0 0 -1 48 382.722992]"), an opening bracket of the candidate
//     aside, but not a number in the next field of a CSV row whose line holds
//     words ("Rossi,Mario,333.1234567,12.50"); or two of its space-separated
//     tokens are such decimals ("364.869 637.184"), or a token after the first
//     opens with one digit and a "." ("3974  9.0.0740");
//   - a code after a label: the word before it (across spaces, tabs and the
//     punctuation ":", ".", "#", "=", "°", "º") is a code label ("prot.",
//     "cod.", "rif.", "ISBN", "fattura", "ordine" ...), a month name or
//     abbreviation before a day or a year ("Nov 02 2017"), or a number label
//     ("n.", "no.", "nr.", "num.") right after a code label ("fattura n.
//     0212345678"; a number label alone proves nothing); or a word holding "_"
//     with no ":" or "=" after it ("S_IFREG 0100000"; a key such as
//     "phone_number:" proves nothing).
// No Italian number is written so: its first group is an area code of two to
// four digits beginning with 0 or a mobile prefix of three digits, its groups
// are joined by spaces, dots, dashes or slashes, and it stands apart from words.
// The context read never crosses a line end and is bounded.
#pragma once

#include <cstdint>
#include <string_view>

namespace velquin {

bool isNumberLookAlike(std::u16string_view text, std::int64_t start, std::int64_t end);

}  // namespace velquin

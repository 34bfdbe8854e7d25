// SPDX-License-Identifier: GPL-3.0-or-later
// Phone-number candidates that are pieces of other numbers or codes.
//
// `isNumberLookAlike` is true for a candidate at [start, end) of `text` that is
//   - part of a decimal number: a "." right before it with a digit before that,
//     or a "." and a digit right after it ("134.039001 61.706001");
//   - itself a decimal: digits, one "," and digits ("37,7749295"), or digits,
//     one "." and digits where the digits before the "." are neither an area
//     code (0 and one to three digits) nor a mobile prefix (3 and two digits)
//     ("0.958033", "37.7749295", "[3581736.601]"), or those after it are one or
//     two (an amount, "0345678.25"), or, before a mobile prefix's ".", a "-"
//     stands right before it or another number (digits, or digits, "." and
//     digits) is its neighbour on the line, apart by spaces, tabs, ",", ";" or
//     brackets ("[1 0 0 -1 48 382.722992]"), an opening bracket of the candidate
//     aside; or two of its space-separated tokens are such decimals
//     ("364.869 637.184"), or a token after the first opens with one digit and
//     a "." ("3974  9.0.0740");
//   - a signed number: a "-" right before it with no letter or digit before
//     that ("{-32 -250 1048 750}"), or an escape: a "\" right before it;
//   - the date before a clock time: ":" and two digits right after it
//     ("05-14 23:45");
//   - opened by a lone digit: its first group of digits is one digit followed by
//     a space, ".", ",", "-" or "/" ("0 9.9626", "0-306-40615-2", "3.8.0 - 2013"),
//     with no "+" in it;
//   - inside an identifier, a path or a file name: an ASCII letter or "_" touches
//     it on either side, a "/" with a letter before it opens it, or a "." and a
//     letter follow it ("2012-October/012525.html");
//   - a version: "+" or "~" and a letter or digit follow it ("0.42.19-1+deb12u5");
//   - the digits counting up, six or more ("0123456789");
//   - a code after a label or a date after a month: the word before it (across
//     spaces, tabs and the
//     punctuation ":", ".", "#", "=", "°", "º") is a code label such as "prot.",
//     "cod.", "rif.", "ISBN", "ZIP", "CAP", "version", "build", "fattura",
//     "ordine", "cliente", or an English or Italian month name or abbreviation
//     ("Nov 02 2017"), or the number labels "n.", "nr.", "no.", "num." when no
//     phone word ("tel", "telefono", "phone", "cell", "fax", "mobile" ...) stands
//     before them; or it holds a "_" ("S_IFREG 0100000").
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

// SPDX-License-Identifier: GPL-3.0-or-later
// Phone-number candidates that are pieces of other numbers or codes.
//
// `isNumberLookAlike` is true for a candidate at [start, end) of `text` that is
//   - part of a decimal number: a "." right before it with no letter or other
//     "." before that ("134.039001", ".0345678"; an ellipsis is no decimal
//     point: "chiamami...3495821734"), or a "." and a digit right after it
//     ("134.039001 61.706001");
//   - a signed number: a "-" right before it with no letter or digit right
//     before that and no word before it across spaces ("{-32 -250 1048 750}",
//     "x = -0612345678"; "Mario Rossi -3331234567" is a dash), or an escape: a
//     "\" right before it;
//   - the date before a clock time: ":" and two digits right after it
//     ("05-14 23:45");
//   - opened by a lone digit: its first group of digits is one digit followed by
//     a space, ".", ",", "-" or "/" ("0 9.9626", "0-306-40615-2", "3.8.0 - 2013"),
//     with no "+" in it;
//   - inside an identifier, a dotted token or a file name: an ASCII letter or
//     "_" touches it on either side, a "." stands on both sides with a letter
//     after it ("B.11.X.32509-32512.GP"), or a "." and a file ending follow it
//     ("012525.html"); a "_" and a word after it are a note on the number when a
//     phone word stands on its line ("Numero: 340 2298815_casa");
//   - a version: "+" or "~" and a letter or digit follow it ("0.42.19-1+deb12u5");
//   - a range: it holds ".." ("-32768..32767");
//   - the digits counting up, six or more ("0123456789");
// and, unless a phone word (ContextWords: lineHoldsPhoneWord) stands on its
// line, in running text or in a key ("Cell. 333.1234567 - 338.7654321",
// "Telefono cliente: 333 1234567", "WhatsApp: wa.me/393331234567"; not
// "Numero ordine cliente: 3400125678", where "Numero" names the order's number):
//   - a segment of a path or web address: a "/" with a letter or digit before
//     it opens it ("github.com/nodejs/node/commit/3982919317");
//   - itself a decimal: digits, one "," and digits ("37,7749295"), or digits,
//     one "." and digits where the digits before the "." are neither an area
//     code (0 and one to three digits) nor a mobile prefix (3 and two digits)
//     ("0.958033", "37.7749295", "[3581736.601]"), or those after it are one or
//     two (an amount, "0345678.25"), or, before a mobile prefix's ".", a "-"
//     stands right before it or another number is its neighbour on the line
//     (NumberNeighbours: "[1 0 0 -1 48 382.722992]"; not a field of its own in
//     a delimited row, in brackets or after a time of day:
//     "Verdi;Paolo;328.4417092;3;12.90"); or two of its space-separated tokens
//     are such decimals ("364.869 637.184"), or a token after the first opens
//     with one digit and a "." ("3974  9.0.0740");
//   - a code after a label: the word before it (across spaces, tabs and the
//     punctuation ":", ".", "#", "=", "°", "º") is a code label ("prot.",
//     "cod.", "rif.", "ISBN", "fattura", "ordine" ...), a month name or
//     abbreviation before a number that opens like a date, with a year or a day
//     not followed by more than four digits ("Nov 02 2017"; not "Maggio 06
//     44231187"), unless the month is a surname after a given name ("Luca
//     Maggio 06 4423 1187"), or a number label ("n.", "no.", "nr.", "num.")
//     right after a code label ("fattura n. 0212345678"; a number label alone
//     proves nothing); or a word holding "_" with no ":" or "=" after it
//     ("S_IFREG 0100000"), or in capitals, the name of a constant, before them
//     ("EPOLL_CLOEXEC = 02000000"; a key such as "phone_number:" proves
//     nothing).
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

// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a long token is a program identifier rather than random characters.
//
// The token is cut into pieces at "_", "-", "+" and "=", between letters and
// digits, before an upper-case letter that follows a lower-case one, and before
// the last capital of a run of capitals that a lower-case letter follows
// ("XMLParser" is "XML", "Parser"). It is an identifier when
//   - its pieces are words: the letters in pieces of three or more letters that
//     hold a vowel (a, e, i, o, u, y) or are all capitals make at least 70 % of
//     its letters, there are at least two such pieces, and the token is at
//     least three characters long per piece ("ZSTD_c_experimentalParam10",
//     "FcHashGetSHA256DigestFromFile"); or
//   - it is written in snake case: "_" cuts it (leading and trailing "_" aside)
//     into three or more parts, none empty, each in one case ("X509_STORE_CTX",
//     "get1") or in camel case ("PrivateKeyInfo"), digits anywhere
//     ("ossl_check_X509_NAME_type", "X509_STORE_CTX_get1_crls"); or
//   - it is at most 128 characters long and made of known words of programs
//     (IdentifierWords) with digits and short tags between them: pieces of one
//     letter, and of two beside digits, aside, known words make at least 60 % of
//     its letters, and there are three of them, or two when one has five letters
//     or more
//     ("glProgramUniform1ui64vNV", "xmlSecNssKeyDataX509GetCrl",
//     "Iop_QNarrowBin32Sto16Sx4").
// Random base64 or hex of 24 to 64 characters switches between capitals, small
// letters and digits every one or two characters, so it is none of these
// (about one token in a thousand is the first or second; about one in 100,000
// is made of known words).
#pragma once

#include <string_view>

namespace velquin {

bool isProgramIdentifier(std::u16string_view token);

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// The words that program identifiers are made of.
//
// `isIdentifierWord` is true, case-blind, for a piece of two or more ASCII
// letters that is a common English word of programs ("transform", "submit",
// "uniform"), an abbreviation of one ("buf", "mgr", "attrib", "xml", "crl") or a
// vendor or standard tag ("khr", "arb", "nv", "pkcs", "aes"). A piece of random
// characters is almost never one of them, which is what tells an identifier
// with digits between its words ("glProgramUniform1ui64vNV") from a random token.
#pragma once

#include <string_view>

namespace velquin {

bool isIdentifierWord(std::u16string_view piece);

}  // namespace velquin

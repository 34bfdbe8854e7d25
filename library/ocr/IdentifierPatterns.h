// SPDX-License-Identifier: GPL-3.0-or-later
// The shapes of the identifiers the detectors look for, in the text recognition
// engine's user-pattern syntax: \d a digit, \A a capital letter, \n a letter or a
// digit, any other character as it stands; one pattern a line.
//
// Loaded into the engine's language model, the patterns make the engine prefer a
// reading of one of these shapes where its own evidence allows one: the capital
// J that ends a key over a bracket, the digit 0 inside a tax code over the letter
// O. The engine decides, character by character, from what it sees; nothing here
// changes a character afterwards or what the detectors accept.
//
// The shapes: every IBAN country's code with its check digits, written plain (its
// full length, Italy's and San Marino's with their check letter next) and as the
// first group of four; an Italian IBAN's second group (its
// check letter and three digits); the Italian tax code; access keys of fixed
// length (AKIA/ASIA keys, GitHub tokens, 24-character live and test keys).
//
// file() is a path the engine can read the patterns from as long as the process
// runs, an anonymous in-memory file made on the first call; empty when none can
// be made, and the engine then runs without them.
#pragma once

#include <string>

namespace velquin::IdentifierPatterns {

const std::string& file();

}  // namespace velquin::IdentifierPatterns

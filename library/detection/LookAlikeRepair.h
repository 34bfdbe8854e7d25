// SPDX-License-Identifier: GPL-3.0-or-later
// Identifiers that text recognition misread by look-alike characters, repaired
// where the identifier's own check then holds.
//
// repairedIdentifiers() looks, in a normalised recognised text, for readings
// shaped like an IBAN, an Italian tax code, an Italian VAT number, a payment card
// or a value after an IMEI label in which one to LookAlikes::kMostDoubts
// characters have a class that the format rules out at their position and a
// look-alike of the class it needs: a digit where a letter must stand, a letter
// where a digit must, or a symbol recognition reads in place of a letter or a
// digit ('@' for a dotted zero, LookAlikes::symbolLike). Only those characters
// are replaced, each by its look-alikes in turn, and a repaired reading is
// accepted only when the category's own detector, run on the repaired text,
// reports it:
//   - IBAN: the country's account-number format (IBANFormats), the check digits,
//     the country's length and MOD 97-10; a country code read with a digit or a
//     look-alike letter (T or L for I) is tried as the countries its look-alikes
//     make, but a country code read as two digits is never repaired, nor is a
//     reading with a run of two or more letter-only positions read as digits
//     alone (digits alone make no country and no letter field);
//   - tax code: sixteen characters standing alone, letters where letters stand
//     (the month letter among the month letters), digits or homonym letters
//     where digits stand, the day field and the check letter; a homonym letter
//     that looks like a digit (L, Q, S, T) is tried as that digit as well, since
//     homonym letters are rare and a misread digit is not; only a reading that
//     already has letters at seven of its nine letter positions and digits at
//     four of its seven digit positions, and only by turning at most two
//     characters from letter to digit or back, counted from what was drawn: a
//     character read against its shape (`readAgainstShape`, offsets in `text`:
//     an O read as 0) was drawn as the other class, so keeping it turns it and
//     turning it back turns nothing (a symbol read for a character turns none);
//   - VAT number: eleven characters after "IT" (with or without a space) or on a
//     line that names a VAT number ("IVA", "VAT", "PIVA", "P.I."), the office
//     code and the check digit;
//   - payment card: digit groups with single spaces or hyphens, each holding a
//     digit, brand, length and Luhn;
//   - IMEI: fifteen characters after the label, single spaces allowed, Luhn.
// Each detection keeps the range of the characters read (so their boxes are
// those of the reading); its value is the repaired identifier, the text at that
// range with the replacements in place. A reading whose characters all have the
// right class is left to the detectors, and a reading that no replacement makes
// valid gives nothing. Detections come in category order (IBAN, tax code, VAT
// number, card, IMEI), each in text order.
#pragma once

#include <string_view>
#include <vector>

#include "library/detection/Detection.h"
#include "library/detection/TextOrigin.h"

namespace velquin::LookAlikeRepair {

std::vector<Detection> repairedIdentifiers(std::u16string_view text, const ReadAgainstShape& readAgainstShape = {});

}  // namespace velquin::LookAlikeRepair

// SPDX-License-Identifier: GPL-3.0-or-later
// How much sense a recognised text makes, for choosing between readings of one
// picture at opposite turns.
//
// senseOf() counts, in `text`, the identifiers the detection engine finds in it
// as recognised text (IBANs, tax codes, VAT numbers, payment cards, e-mail
// addresses, device identifiers: each passes its own check, which text read the
// wrong way up never does) and the known words: runs of at least
// kShortestKnownWord letters that the name tables (NameData) or the context
// words (ContextWords) know, case- and accent-blind. Text read upside down or
// sideways is made of look-alike letters, digits and symbols, and forms few of
// either.
//
// Sense orders readings: more identifiers first, then more known words; equal
// counts leave the choice to the engine's own score. Pure; safe from any thread.
#pragma once

#include <QString>

#include <compare>

namespace velquin {

struct Sense {
  int identifiers = 0;
  int knownWords = 0;

  friend auto operator<=>(const Sense&, const Sense&) = default;
};

inline constexpr int kShortestKnownWord = 3;

Sense senseOf(const QString& text);

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// Signs in a recognised line that the engine misread or lost letters its other
// evidence cannot show: the line may be read with high confidence all the same.
//
// mayHoldMisreadName() is true for a line holding a capitalised word that the
// name tables (NameData) do not know but would know with a look-alike of an
// accented letter put back ("Jodo" for "João", "Frangois" for "François",
// "Nufiez" for "Núñez": d for ã, g for ç, fi or f for ñ), or a pair of
// capitalised words of which one is a known name and the other is neither a
// known name nor a context word (ContextWords): a name beside a word the tables
// do not know. Letters the first languages lack are read as their look-alikes
// with high confidence, so such a line is worth a reading in the languages that
// have them.
//
// knownNames() counts the words of a line that the name tables know, case- and
// accent-blind: of two readings of one line, the one with more is the better
// reading of its names. readsAlike() is whether two readings hold the same
// number of words, each within kMostLetterEdits letters of the other's, case-
// and accent-blind: readings of the same text that differ only in a few letters
// ("Frangois" and "François", "Nufiez" and "Núñez"), not another text read in
// its place.
//
// lostFirstLetter() gives the label a line starts with when its reading starts
// with that label less its first letter ("MEI" of "IMEI", "BAN" of "IBAN",
// "odice" of "Codice"): the thin first stroke of a line is sometimes taken for a
// ruled line and dropped. startsWithLabel() is whether a reading starts with
// `label` as a whole word. Pure; safe from any thread.
#pragma once

#include <QString>

#include <optional>

namespace velquin::MisreadLines {

bool mayHoldMisreadName(const QString& line);

inline constexpr int kMostLetterEdits = 2;

int knownNames(const QString& line);

bool readsAlike(const QString& first, const QString& second);

std::optional<QString> lostFirstLetter(const QString& line);

bool startsWithLabel(const QString& line, const QString& label);

}  // namespace velquin::MisreadLines

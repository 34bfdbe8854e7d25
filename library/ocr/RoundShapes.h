// SPDX-License-Identifier: GPL-3.0-or-later
// The letter O and the digit 0 told apart by the proportions of their ink.
//
// The engine reads a round character by its surroundings as much as by its
// shape: an O drawn among digits comes out as 0, and a 0 among letters as O,
// with no doubt in its scores. The ink still tells them apart in most type: an
// O is nearly as wide as it is high, a 0 as narrow as the other digits.
// readAgainstShape() takes the characters of one word as the engine read them,
// with their boxes in `grey` (dark ink on a light ground, the engine's picture),
// and gives the indices of those read as 0 whose ink is at least
// kLetterWidthRatio times as wide for its height as the word's other digits
// (2 to 9, their median), and of those read as O whose ink is no wider for its
// height than those digits (kDigitWidthRatio) in a word whose capitals (but I, J
// and O; their median) stand kProportionalCapitals times as wide for their height
// as its digits: in type whose capitals are as narrow as its digits (most
// monospaced type) an O is nearly as narrow as a 0 too. A character's ink is the dark
// component (pixels below kInkLevel, 8-connected) with most of its pixels in the
// character's box; a component that reaches beyond the box's sides by more than
// a tenth of its height, that stands wider than kWidestInk times its height (one
// joined to its neighbours, as small type often is) or lower than kFullHeight of
// the box (part of a character whose thin strokes broke) is not judged. A word without a letter, without a digit from 2 to 9 or without
// an O or 0 gives nothing, and in monospaced type an O seldom stands wide enough
// to be judged: there the engine's reading stands.
#pragma once

#include <QChar>
#include <QImage>
#include <QRect>

#include <cstddef>
#include <vector>

namespace velquin::RoundShapes {

constexpr double kLetterWidthRatio = 1.25;
constexpr double kDigitWidthRatio = 1.1;
constexpr double kProportionalCapitals = 1.15;
constexpr double kWidestInk = 1.1;
constexpr double kFullHeight = 0.8;
constexpr int kInkLevel = 128;

struct ReadCharacter {
  QChar character;
  QRect box;
};

std::vector<std::size_t> readAgainstShape(const QImage& grey, const std::vector<ReadCharacter>& word);

}  // namespace velquin::RoundShapes

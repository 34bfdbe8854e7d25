// SPDX-License-Identifier: GPL-3.0-or-later
// Rows of large letters that the engine's page layout left unread.
//
// The engine's page layout takes letters several times taller than a page's body
// text for noise and drops them unread: a tax code or IBAN printed large on a page
// of ordinary text never reaches detection. rows(components, readLines) finds
// them from the page's letter-like components (TextScale::componentBoxes) and
// the boxes of the lines the engine read, all in the engine's pixels:
// - a component counts when it touches no read line's box and stands at least
//   kTallerThanBody times the median height of all components (the body text's
//   letters, whatever headings or large values a page holds), so the body text
//   and what was read are never read twice; on a page the engine read nothing on
//   there is no body to judge by, and nothing is found;
// - such components are joined into rows: a component joins the row whose last
//   component it overlaps vertically by at least half of the smaller height, and
//   follows at most kLetterGap times the taller height to the right;
// - a row of at least kFewestLetters components is returned as the union of its
//   boxes, top to bottom, at most kMostRows of them (the tallest first when there
//   are more), so a picture of texture costs a bounded number of readings.
#pragma once

#include <QRect>

#include <cstddef>
#include <vector>

namespace velquin::UnreadRows {

inline constexpr double kTallerThanBody = 2.5;
inline constexpr double kLetterGap = 1.5;
inline constexpr std::size_t kFewestLetters = 3;
inline constexpr std::size_t kMostRows = 48;

std::vector<QRect> rows(const std::vector<QRect>& components, const std::vector<QRect>& readLines);

}  // namespace velquin::UnreadRows

// SPDX-License-Identifier: GPL-3.0-or-later
// A lexicon tagger of people's names.
//
// tokens() splits a text into words (ICU word breaks, root locale; white space
// and punctuation omitted) and joins the words of each person's name into one
// token marked as a personal name; every other word is its own unmarked token.
// Tokens come in text order with UTF-16 ranges into the given text. All state
// lives in one call; the name tables (NameData) are shared and read-only.
//
// The rules, for text where no-break spaces and dashes are already plain:
// - A name part is a word of at least two letters whose first letter is upper
//   case (Lu or Lt); a word in capitals is a part only when every part of its
//   run is a known name. Capitals and a small "s" are an acronym's plural
//   ("APIs", "CRs"), never a part, and two words of two capitals joined by a
//   hyphen are a code ("AB-BA"), never a name. An ordinary word, month or
//   weekday name (ContextWords: "Delete", "Contact", "May", "Thu") is a part
//   only when it is itself a known name after a known given name ("Luca Maggio"), the full name of a month or
//   weekday after one or two known given names ("Marco Aprile", "Anna Maria
//   Sabato"), or any word after one or two parts that a title or greeting
//   introduces ("prof. Ottavio Marzo"), as the last capitalised word and not
//   called with "(" as in code; after a title or greeting
//   when a known name follows it ("sig. Sabato Esposito", "Dear May Smith";
//   not "M. Date Format"), or
//   a known given name before a known surname, not first in its line or
//   sentence; a month name beside it proves nothing, and alone it is never a
//   name. A run is name parts separated by exactly one space or
//   by a hyphen ("Rossi-Bianchi"), on one line; it ends before a word that is
//   no surname (ContextWords: "Linux", "Institute", "Bridge", "Kit"), so "Arch
//   Linux" is a lone given name and "Carlos Prados Debian" gives "Carlos Prados",
//   unless a title, greeting or form label stands before the run or an address
//   in angle brackets after that word ("Dear Andy Bridge", "Andy Bridge
//   <andy@example.com>"). Particles (de, di, da, del,
//   della, dei, degli, dal, van, von, der, den, du, le, la, dos, das) join only
//   between two parts: in capitals anywhere ("Anna Maria De Luca", also at the
//   start: "De Luca"), in lower case only after a given name ("Ludwig van
//   Beethoven"), never after a surname ("Esposito del Foro"). Middle initials
//   ("John F. Kennedy", "J. R. R." after a part) join between two parts too.
// - A run is a name when a title stands right before it (Sig., Sig.ra, Sig.ri,
//   Sigg., Dott., Dott.ssa, Dr., Avv., Ing., Prof., Prof.ssa, Geom., Rag., Spett.le, Mr,
//   Mrs, Ms, Miss, Sir, Herr, Frau, M., Mme, Mlle, also after an elision as in
//   "dell'avv."), even a single part; or from its first known given name that
//   has another part after it ("Gentile Mario Rossi" gives "Mario Rossi"); or,
//   in the order "Rossi Mario", when its last part is a known given name and the
//   part before it a known surname. A single part is a name also right after a
//   greeting when it is a known given name ("Ciao Giulia", "Dear Sarah"), and
//   right after a form label and a colon ("Nome: Mario", "Cognome: Rossi"); a
//   label joined by a hyphen to a word that names no person's field labels a
//   thing ("Upstream-Name: Boost", not "Full-Name: Anna").
//   Titles and greetings are never part of the name.
// - A run that holds, or follows, a place word (Via, Viale, Piazza, Piazzale,
//   Corso, Largo, Vicolo, Street, Road, Avenue, Lane, Drive, Square, Station, Stazione,
//   San, Santa, Sant, Santo, St, Saint, and institutions named after people:
//   Aeroporto, Airport, Ospedale, Hospital, Teatro, Theatre, Stadio, Stadium,
//   Museo, Museum, Liceo, Istituto, Scuola, School, College, Università,
//   University, Fondazione, Foundation, Hotel) or ends in, or is followed by, a company
//   form (S.r.l., S.p.A., Srl, SpA, S.n.c., S.a.s., Inc, Ltd, LLC, GmbH, Corp;
//   also after "& C.") is not a name, nor two parts joined by a hyphen before a
//   method word ("Miller-Rabin rounds", "Newton-Raphson iteration"), nor one
//   that ends in a font style (Regular, Bold, Italic, Oblique, Condensed: "Math
//   TeX Gyre Regular").
// - An English possessive "'s" or "’s" stays outside the name; a lower-case
//   elided article before an apostrophe ("dell'Anna") too.
// - Any other lone given name is not a name.
#pragma once

#include <string_view>
#include <vector>

#include "library/detection/Detection.h"

namespace velquin {

struct NameToken {
  Utf16Range range;
  bool isPersonalName = false;

  friend bool operator==(const NameToken&, const NameToken&) = default;
};

namespace NameTagger {

std::vector<NameToken> tokens(std::u16string_view text);

// Only the tokens marked as personal names, as tokens() would give them.
std::vector<NameToken> names(std::u16string_view text);

}  // namespace NameTagger
}  // namespace velquin

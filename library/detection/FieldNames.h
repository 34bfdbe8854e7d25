// SPDX-License-Identifier: GPL-3.0-or-later
// People's names split over the fields of delimited rows: contact lists, CSV
// exports and workbook rows, whose given name and surname stand in cells of their
// own ("Bianchi;Laura;349...", "Laura<TAB>Bianchi").
//
// namesInFields() reads the text line by line. A line is a row when it holds a
// tab (the delimiter, as workbook rows are joined), else a ";", else a "," that
// no comma of the line follows with a space (running text lists with ", "), and
// no delimiter stands between a bracket and its closing bracket (code passing
// arguments: "map<Kty,Ty,Pr,Alloc>") and no ":=" assigns (code statements:
// "First; Edit; FieldByName(FN).AsString:='b01';"); its fields are split at
// the delimiter, a field in double quotes keeping delimiters and doubled quotes
// inside it, and each field is taken without the spaces and quotes around it. Two findings come from a row:
//   - neighbouring fields, in either order, one a known given name (one word, a
//     given name of the tables, not two capitals as codes are written: "CO";
//     a field of two is as often a whole name beside a department) and the
//     other a capitalised name value, give both fields, unless the two fields
//     hold one value twice ("MART","MART") or two letters each ("Se,Ah");
//   - under a header row that names a given-name column and a surname column
//     (Nome/Cognome, First Name/Last Name, Given Name/Family Name, Name/Surname,
//     Vorname/Nachname, Prénom/Nom, case- and accent-blind, also written as one
//     word or with "_"), every name value in those columns, down to the next
//     blank line or header, gives its field.
// A name value is one to four words of letters (apostrophes inside, words joined
// by one space or a hyphen), the first capitalised where the header does not
// name the column, none of them a word of the context tables that is no name
// (headings, places, company forms, titles, months: "Totale", "Via", "Srl") unless
// it is a known name. Each field is its own range. The cost is linear in the text.
#pragma once

#include <string_view>
#include <vector>

#include "library/detection/Detection.h"

namespace velquin {

std::vector<Utf16Range> namesInFields(std::u16string_view text);

}  // namespace velquin

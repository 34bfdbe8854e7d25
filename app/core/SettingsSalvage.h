// SPDX-License-Identifier: GPL-3.0-or-later
// What can still be read from a damaged settings file.
//
// salvagedMembers(bytes) reads `bytes` as the members of one JSON object and keeps
// every member whose name and value are well-formed JSON and whose value is ended
// by a comma or the object's closing brace: a file cut short loses only its last
// member, and a member spoilt in the middle loses only itself. A member after one
// whose name is broken is found again at the next comma outside strings and
// brackets. A later member of the same name replaces an earlier one, as in a
// whole-file read. Anything that does not open with an object gives nothing.
//
// A spoilt member whose value opens an array is kept as the array of its
// elements that still read, in order: each element is taken on its own, whether
// commas separate the elements or one is missing, an element that does not read
// is left out, and so is an element the bytes end in before it is complete (a
// string without its closing quote, a container without its closing bracket, a
// number or word with nothing after it). So one missing comma in a list of terms,
// or a file cut short inside the list, loses no term that is whole.
// Pure; reads at most the bytes given.
#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace velquin {

QJsonObject salvagedMembers(const QByteArray& bytes);

}  // namespace velquin

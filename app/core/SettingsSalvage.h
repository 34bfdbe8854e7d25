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
// Pure; reads at most the bytes given.
#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace velquin {

QJsonObject salvagedMembers(const QByteArray& bytes);

}  // namespace velquin

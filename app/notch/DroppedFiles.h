// SPDX-License-Identifier: GPL-3.0-or-later
// The files of one drop, each once.
//
// uniqueFiles(urls) keeps, in drop order, the first URL of each file and leaves
// out every later URL of the same file. Two URLs name the same file when their
// local paths resolve to the same path: symbolic links followed, "." and ".."
// segments and repeated slashes taken out; the part of a path that does not exist
// is only normalised. A URL that is no local file is kept as it is. Reads the file
// system, changes nothing.
#pragma once

#include <QList>
#include <QUrl>

namespace velquin {

QList<QUrl> uniqueFiles(const QList<QUrl>& urls);

}  // namespace velquin

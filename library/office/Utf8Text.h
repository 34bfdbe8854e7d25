// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 text of a document turned into a QString character for character.
//
// QString::fromUtf8 (and fromStdString) drop a U+FEFF at the start of the input as a
// byte-order mark. Inside a document a text node or cell may well begin with that
// character, and dropping it would make the page text differ from the document; this
// conversion keeps it. Invalid sequences become U+FFFD, as with fromUtf8.
#pragma once

#include <QString>

#include <string_view>

namespace velquin {

QString textFromUtf8(std::string_view utf8);

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// Which word-processing reader reads a type.
//
// The first matching rule wins: a type conforming to docx gives docx, then doc,
// then odt, then RTF; any other type gives nothing. RTF inherits text/plain in the
// MIME database, so this test must come before any text test.
#pragma once

#include <QString>

#include <optional>

namespace velquin {

enum class WordDocumentType { docx, doc, odt, rtf };

std::optional<WordDocumentType> wordDocumentType(const QString& type);

}  // namespace velquin

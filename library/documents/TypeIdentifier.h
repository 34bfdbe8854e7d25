// SPDX-License-Identifier: GPL-3.0-or-later
// Type identifiers: canonical MIME type names from the shared MIME database.
//
// A type is held as its canonical MIME name (aliases resolved, e.g. "image/heic"
// becomes "image/heif" and "text/rtf" becomes "application/rtf"). "Conforms to"
// means equal or inheriting (QMimeType::inherits); "equals" compares canonical
// names. The fixed identifiers of the file formats Velquin names are listed in
// knownTypeIdentifiers(). All functions are thread-safe.
#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace velquin::TypeIdentifier {

inline const QString kPdf = QStringLiteral("application/pdf");
inline const QString kDocx =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
inline const QString kDoc = QStringLiteral("application/msword");
inline const QString kOdt = QStringLiteral("application/vnd.oasis.opendocument.text");
inline const QString kRtf = QStringLiteral("application/rtf");
inline const QString kXlsx =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
inline const QString kPlainText = QStringLiteral("text/plain");
inline const QString kGenericData = QStringLiteral("application/octet-stream");

// (identifier as the file formats name it, MIME name), e.g. ("com.adobe.pdf",
// "application/pdf"); the RTF type is listed as "public.rtf".
const std::vector<std::pair<QString, QString>>& knownTypeIdentifiers();

// The canonical MIME name of `nameOrAlias`; nothing when the database does not
// know it.
std::optional<QString> canonicalName(const QString& nameOrAlias);

// Whether `type` is `other` or inherits from it.
bool conformsTo(const QString& type, const QString& other);

// Whether both name the same type.
bool equals(const QString& type, const QString& other);

}  // namespace velquin::TypeIdentifier

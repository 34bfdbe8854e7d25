// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/documents/TypeIdentifier.h"

#include <QMimeDatabase>
#include <QMimeType>

namespace velquin::TypeIdentifier {

const std::vector<std::pair<QString, QString>>& knownTypeIdentifiers() {
  // Built once on first call and then shared by every caller.
  static const std::vector<std::pair<QString, QString>> table{
      {"com.adobe.pdf", kPdf},
      {"org.openxmlformats.wordprocessingml.document", kDocx},
      {"com.microsoft.word.doc", kDoc},
      {"org.oasis-open.opendocument.text", kOdt},
      {"public.rtf", kRtf},
      {"org.openxmlformats.spreadsheetml.sheet", kXlsx},
  };
  return table;
}

std::optional<QString> canonicalName(const QString& nameOrAlias) {
  // A fresh QMimeDatabase is used for each call. A known alias resolves to its canonical name, for
  // example "text/rtf" to "application/rtf".
  const QMimeType type = QMimeDatabase().mimeTypeForName(nameOrAlias);
  if (!type.isValid()) {
    return std::nullopt;
  }
  return type.name();
}

bool conformsTo(const QString& type, const QString& other) {
  // Checking equality first lets two identical names conform even when the database knows neither
  // of them.
  if (equals(type, other)) {
    return true;
  }
  const QMimeType mime = QMimeDatabase().mimeTypeForName(type);
  // A type the database does not know inherits from nothing.
  return mime.isValid() && mime.inherits(other);
}

bool equals(const QString& type, const QString& other) {
  // A name the database does not know is compared as its raw text.
  return canonicalName(type).value_or(type) == canonicalName(other).value_or(other);
}

}  // namespace velquin::TypeIdentifier

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/ScreenshotNames.h"

#include <QRegularExpression>

namespace velquin::ScreenshotNames {
namespace {

const QString kExtension = QStringLiteral("\\.(png|jpe?g)");

bool matchesPattern(const QString& fileName, const QString& pattern) {
  const QRegularExpression expression(QStringLiteral("\\A(?:") + pattern +
                                          QStringLiteral(")\\z"),
                                      QRegularExpression::CaseInsensitiveOption);
  return expression.match(fileName).hasMatch();
}

QString spectaclePattern(const QString& nameTemplate) {
  QString pattern;
  for (qsizetype i = 0; i < nameTemplate.size(); ++i) {
    const QChar c = nameTemplate[i];
    if (c == QLatin1Char('%') && i + 1 < nameTemplate.size()) {
      const QChar token = nameTemplate[i + 1];
      if (token == QLatin1Char('Y')) {
        pattern += QStringLiteral("\\d{4}");
        ++i;
        continue;
      }
      if (QStringLiteral("MDHmS").contains(token)) {
        pattern += QStringLiteral("\\d{2}");
        ++i;
        continue;
      }
    }
    pattern += QRegularExpression::escape(QString(c));
  }
  return pattern;
}

}  // namespace

bool matches(const QString& fileName, const Rules& rules) {
  static const QString kGnomeStamp =
      QStringLiteral(" \\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2}(-\\d+| - \\d+)?");
  for (const QString& prefix : rules.gnomePrefixes) {
    if (prefix.isEmpty()) continue;
    if (matchesPattern(fileName, QRegularExpression::escape(prefix) + kGnomeStamp + kExtension)) {
      return true;
    }
  }
  if (matchesPattern(fileName, QStringLiteral("Screenshot_\\d{8}_\\d{6}") + kExtension)) {
    return true;
  }
  for (const QString& nameTemplate : rules.spectacleTemplates) {
    if (nameTemplate.isEmpty()) continue;
    // A template may name sub-folders; the file name is its last part.
    const QString namePart = nameTemplate.section(QLatin1Char('/'), -1);
    if (namePart.isEmpty()) continue;
    if (matchesPattern(fileName, spectaclePattern(namePart) + kExtension)) return true;
  }
  return false;
}

}  // namespace velquin::ScreenshotNames

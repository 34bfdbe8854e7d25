// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/ScreenshotNames.h"

#include <QRegularExpression>

namespace velquin::ScreenshotNames {
namespace {

// matches reads only `pattern`; `tool` is a label for the reader.
struct ToolName {
  const char* tool;
  // {gnome} and {xfce} stand for the tool's prefixes, {image} for the extensions.
  const char* pattern;
};

// The default file names of the common Linux screenshot tools.
constexpr ToolName kToolNames[] = {
    {"GNOME Shell, GNOME Screenshot",
     R"({gnome} \d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2}(?:-\d+| - \d+)?{image})"},
    {"KDE Spectacle", R"(Screenshot_\d{8}_\d{6}(?:-\d+)?{image})"},
    {"Xfce Screenshooter", R"({xfce}_\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}(?:-\d+)?{image})"},
    {"scrot", R"(\d{4}-\d{2}-\d{2}-\d{6}_\d+x\d+_scrot(?:_\d{3})?{image})"},
    {"Flameshot, maim and shutter timestamps",
     R"(\d{4}-\d{2}-\d{2}(?:_\d{2}-\d{2}(?:-\d{2})?|-\d{6})(?:_\d+)?{image})"},
};

// Letter case is left to the case-insensitive match in matchesPattern.
const QString kImageExtension = QStringLiteral(R"(\.(?:png|jpe?g))");

// Each entry is escaped, so dots or brackets in a translated prefix are literal. Empty entries are
// skipped, because an empty alternative would let a name without any prefix match. For example,
// "Screenshot from" plus {"Schermata del", ""} gives "(?:Screenshot from|Schermata del)".
QString alternatives(const QString& builtIn, const QStringList& more) {
  QStringList escaped{QRegularExpression::escape(builtIn)};
  for (const QString& text : more) {
    if (!text.isEmpty()) escaped << QRegularExpression::escape(text);
  }
  return QStringLiteral("(?:") + escaped.join(QLatin1Char('|')) + QLatin1Char(')');
}

bool matchesPattern(const QString& fileName, const QString& pattern) {
  // \A and \z force the whole name to match. The group keeps an alternation inside `pattern` from
  // escaping the anchors. The expression is compiled anew on every call.
  const QRegularExpression expression(QStringLiteral("\\A(?:") + pattern +
                                          QStringLiteral(")\\z"),
                                      QRegularExpression::CaseInsensitiveOption);
  return expression.match(fileName).hasMatch();
}

QString spectacleToken(const QString& token) {
  if (token == QLatin1String("%Y") || token == QLatin1String("<yyyy>")) {
    return QStringLiteral("\\d{4}");
  }
  // <yy> is a two-digit year, so it sits with the two-digit fields.
  static const QStringList twoDigits = {"%M",   "%D",   "%H",   "%m",   "%S",   "<MM>",
                                        "<dd>", "<HH>", "<hh>", "<mm>", "<ss>", "<yy>"};
  if (twoDigits.contains(token)) return QStringLiteral("\\d{2}");
  if (token == QLatin1String("%d")) return QStringLiteral("\\d+");
  // Any angle-bracket token not listed above becomes ".+", so an unknown placeholder still matches
  // some text.
  if (token == QLatin1String("%T") || token.startsWith(QLatin1Char('<'))) {
    return QStringLiteral(".+");
  }
  return QRegularExpression::escape(token);
}

QString spectaclePattern(const QString& nameTemplate) {
  // The angle-bracket form excludes '/', '<' and '>' inside, so a token never spans a folder
  // separator or a nested bracket.
  static const QRegularExpression tokens(QStringLiteral("%[YMDHmSdT]|<[^<>/]+>"));
  QString pattern;
  qsizetype from = 0;
  for (const QRegularExpressionMatch& token : tokens.globalMatch(nameTemplate)) {
    // Literal text between tokens is escaped. "Screenshot_%Y%M%D_%H%m%S" becomes the escaped
    // "Screenshot_", then \d{4}\d{2}\d{2}, "_" and \d{2}\d{2}\d{2}.
    pattern += QRegularExpression::escape(nameTemplate.mid(from, token.capturedStart() - from));
    pattern += spectacleToken(token.captured());
    from = token.capturedEnd();
  }
  return pattern + QRegularExpression::escape(nameTemplate.mid(from));
}

}  // namespace

bool matches(const QString& fileName, const Rules& rules) {
  // Both prefix alternations are built once per call and substituted into every row that names
  // them.
  const QString gnome = alternatives(QStringLiteral("Screenshot from"), rules.gnomePrefixes);
  const QString xfce = alternatives(QStringLiteral("Screenshot"), rules.xfceTitles);
  for (const ToolName& name : kToolNames) {
    QString pattern = QString::fromLatin1(name.pattern);
    pattern.replace(QStringLiteral("{gnome}"), gnome)
        .replace(QStringLiteral("{xfce}"), xfce)
        .replace(QStringLiteral("{image}"), kImageExtension);
    if (matchesPattern(fileName, pattern)) return true;
  }
  for (const QString& nameTemplate : rules.spectacleTemplates) {
    // A template may name sub-folders; the file name is its last part.
    const QString namePart = nameTemplate.section(QLatin1Char('/'), -1);
    // A template ending in '/' leaves an empty last part; its pattern would be the extension alone
    // and match a bare ".png".
    if (namePart.isEmpty()) continue;
    // Templates carry no extension, so the image extension is appended here as for the table rows.
    if (matchesPattern(fileName, spectaclePattern(namePart) + kImageExtension)) return true;
  }
  return false;
}

}  // namespace velquin::ScreenshotNames

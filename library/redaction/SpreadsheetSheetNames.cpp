// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/SpreadsheetSheetNames.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

#include <set>
#include <vector>

#include "library/office/Utf8Text.h"
#include "library/office/XmlBudget.h"
#include "library/office/XmlDocument.h"
#include "library/office/XmlNode.h"

namespace velquin::Spreadsheet {

namespace {

// The word of default sheet names in the languages spreadsheet applications write.
QString defaultWord(const std::vector<QString>& names) {
  static const QRegularExpression pattern(
      QStringLiteral("^(Sheet|Foglio|Feuil|Tabelle|Hoja|Planilha|Blad|Arkusz|Folha|List|Munka|Лист|Sayfa|Ark)\\s?\\d+$"),
      QRegularExpression::CaseInsensitiveOption);
  for (const QString& name : names) {
    const auto match = pattern.match(name);
    if (match.hasMatch()) return match.captured(1);
  }
  return QStringLiteral("Sheet");
}

bool taken(const std::vector<QString>& names, const QString& name) {
  for (const QString& other : names) {
    if (other.compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

QString xmlEscaped(QString text) {
  text.replace(u'&', QStringLiteral("&amp;"));
  text.replace(u'<', QStringLiteral("&lt;"));
  text.replace(u'>', QStringLiteral("&gt;"));
  text.replace(u'"', QStringLiteral("&quot;"));
  return text;
}

bool isPlainName(const QString& name) {
  static const QRegularExpression plain(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_.]*$"));
  return plain.match(name).hasMatch();
}

// Whether a reference must quote the name: it is not plain, or reads as a cell
// reference ("ARK3", "R1C1").
bool needsQuotes(const QString& name) {
  static const QRegularExpression cellLike(QStringLiteral("^([A-Za-z]{1,3}\\d+|[Rr]\\d*[Cc]?\\d*|[Cc]\\d*)$"));
  return !isPlainName(name) || cellLike.match(name).hasMatch();
}

// Whether a cell reference or a name starts at `at`, as after the "!" of a reference.
bool referenceFollows(const QString& text, qsizetype at) {
  return at < text.size() && (text[at].isLetterOrNumber() || text[at] == u'$' || text[at] == u'_');
}

// Replaces `from` (a name and its "!") by `to` where it starts a reference: not where
// it continues a longer name, and after the quote opening a literal only when a cell
// reference follows (the text of INDIRECT("Old!A1") refers to the sheet, "Old!" alone
// is text).
bool replaceUnquoted(QString& text, const QString& from, const QString& to) {
  bool changed = false;
  for (qsizetype at = text.indexOf(from); at >= 0; at = text.indexOf(from, at)) {
    const bool continues = at > 0 && (text[at - 1].isLetterOrNumber() || text[at - 1] == u'_' ||
                                      text[at - 1] == u'.' || text[at - 1] == u'\'' ||
                                      (text[at - 1] == u'"' && !referenceFollows(text, at + from.size())));
    if (continues) {
      at += from.size();
      continue;
    }
    text.replace(at, from.size(), to);
    at += to.size();
    changed = true;
  }
  return changed;
}

QString xmlUnescaped(QString text) {
  text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
  text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
  text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
  text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
  text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
  text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  return text;
}

QString renamedOr(const std::map<QString, QString>& renamed, const QString& name) {
  const auto found = renamed.find(name);
  return found == renamed.end() ? name : found->second;
}

// Rewrites the references to a range of sheets ("First:Last!A1", "'First:Last'!A1",
// the quote also written "&apos;" or "&#39;") whose first or last sheet is renamed,
// as one quoted reference. A sheet name holds no ":", so a colon inside quotes always
// separates the two sheets.
bool rewriteSheetRanges(QString& text, const std::map<QString, QString>& renamed) {
  static const QString name = QStringLiteral("[\\p{L}_][\\p{L}\\p{N}_.]*");
  struct Form {
    QRegularExpression pattern;
    QString quote;  // as the part spells it; "" for the unquoted form
  };
  static const std::vector<Form> forms = [] {
    std::vector<Form> all{{QRegularExpression(QStringLiteral("(?<![\\p{L}\\p{N}_.'\"!$:])(") + name +
                                              QStringLiteral("):(") + name + QStringLiteral(")!")),
                           {}}};
    for (const QString& quote : {QStringLiteral("'"), QStringLiteral("&apos;"), QStringLiteral("&#39;")}) {
      const QString q = QRegularExpression::escape(quote);
      const QString inner = QStringLiteral("((?:(?!") + q + QStringLiteral(")[^:<>]|") + q + q + QStringLiteral(")+)");
      all.push_back({QRegularExpression(q + inner + u':' + inner + q + u'!'), quote});
    }
    return all;
  }();
  bool changed = false;
  for (const Form& form : forms) {
    const QString quote = form.quote.isEmpty() ? QStringLiteral("'") : form.quote;
    QString result;
    qsizetype last = 0;
    for (auto it = form.pattern.globalMatch(text); it.hasNext();) {
      const auto match = it.next();
      const QString first = xmlUnescaped(match.captured(1).replace(quote + quote, QStringLiteral("'")));
      const QString second = xmlUnescaped(match.captured(2).replace(quote + quote, QStringLiteral("'")));
      if (!renamed.contains(first) && !renamed.contains(second)) continue;
      const QString from = renamedOr(renamed, first);
      const QString to = renamedOr(renamed, second);
      QString range = xmlEscaped(from + u':' + to);
      range.replace(u'\'', quote + quote);
      // Unquoted where the names allow it: that is how every reader takes a range of
      // sheets (some read no quoted one).
      const bool quoted = needsQuotes(from) || needsQuotes(to);
      result += text.mid(last, match.capturedStart() - last) + (quoted ? quote + range + quote : range) + u'!';
      last = match.capturedEnd();
    }
    if (last == 0) continue;
    text = result + text.mid(last);
    changed = true;
  }
  return changed;
}

// The spellings of a quoted sheet name: as it is, and percent-encoded as a link's
// location may write it ("'Anna%20Berg'!A1"), its spaces only or every character
// outside the unreserved ones.
std::vector<QString> quotedNameSpellings(const QString& name) {
  QString doubled = name;
  doubled.replace(u'\'', QStringLiteral("''"));
  std::vector<QString> spellings{doubled};
  for (const QString& encoded : {QString(doubled).replace(u' ', QStringLiteral("%20")),
                                 QString::fromLatin1(QUrl::toPercentEncoding(doubled, "'"))}) {
    if (std::find(spellings.begin(), spellings.end(), encoded) == spellings.end()) spellings.push_back(encoded);
  }
  return spellings;
}

bool rewriteReferences(QString& text, const QString& from, const QString& to) {
  bool changed = false;
  const QString target = xmlEscaped(to);
  for (const QString& spelling : quotedNameSpellings(from)) {
    for (const QString& quote : {QStringLiteral("'"), QStringLiteral("&apos;"), QStringLiteral("&#39;")}) {
      QString quoted = xmlEscaped(spelling);
      quoted.replace(u'\'', quote);
      const QString pattern = quote + quoted + quote + u'!';
      if (text.contains(pattern)) {
        text.replace(pattern, quote + target + quote + u'!');
        changed = true;
      }
    }
  }
  if (isPlainName(from)) changed = replaceUnquoted(text, from + u'!', u'\'' + target + QStringLiteral("'!")) || changed;
  const QString source = QStringLiteral("sheet=\"") + xmlEscaped(from) + u'"';
  if (text.contains(source)) {
    text.replace(source, QStringLiteral("sheet=\"") + target + u'"');
    changed = true;
  }
  return changed;
}

}  // namespace

std::map<QString, QString> renameSheetsHolding(OfficePackage& package, const std::string& workbookPart,
                                               const ValueScrub& values, const std::set<QString>& chosen) {
  std::map<QString, QString> renamed;
  const auto* bytes = package.part(workbookPart);
  if (bytes == nullptr) return renamed;
  auto document = XmlDocument::parse(asText(*bytes), XmlParseMode::keepWhitespace);
  if (!document) return renamed;
  const xmlNode* sheets = xml::firstChildElement(document->root(), "sheets");
  if (sheets == nullptr) return renamed;
  const std::vector<xmlNode*> elements = xml::childElements(sheets, "sheet");
  std::vector<QString> names;
  for (const xmlNode* element : elements) names.push_back(textFromUtf8(xml::attribute(element, "name").value_or("")));
  QString word;  // found when a sheet is renamed, from the names as they were
  const std::vector<QString> original = names;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const QString old = names[i];
    const std::u16string text = old.toStdU16String();
    if (!chosen.contains(old) && values.replaceAll(text) == text) continue;
    if (word.isEmpty()) word = defaultWord(original);
    int number = static_cast<int>(i) + 1;
    QString name = word + QString::number(number);
    while (taken(names, name)) name = word + QString::number(++number);
    names[i] = name;
    renamed.emplace(old, name);
    xml::setAttribute(elements[i], "name", name.toStdString());
  }
  if (renamed.empty()) return renamed;
  package.setPart(workbookPart, toBytes(document->serialize()));

  for (const std::string& part : package.order) {
    if (!isXmlPartName(part)) continue;
    const auto* stored = package.part(part);
    if (stored == nullptr) continue;
    QString text = textFromUtf8(asText(*stored));
    bool changed = rewriteSheetRanges(text, renamed);
    for (const auto& [from, to] : renamed) changed = rewriteReferences(text, from, to) || changed;
    if (changed) package.setPart(part, toBytes(text.toStdString()));
  }
  return renamed;
}

}  // namespace velquin::Spreadsheet

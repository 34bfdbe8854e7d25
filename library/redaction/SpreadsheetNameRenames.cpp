// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/SpreadsheetNameRenames.h"

#include <set>
#include <vector>

#include "library/office/Utf8Text.h"
#include "library/office/XmlBudget.h"
#include "library/office/XmlDocument.h"
#include "library/office/XmlNode.h"

namespace velquin::Spreadsheet {

namespace {

// A missing part gives nullopt, as one that fails to parse does; blank text nodes are dropped
// while parsing.
std::optional<XmlDocument> parsed(const OfficePackage& package, std::string_view name) {
  const auto* bytes = package.part(name);
  if (bytes == nullptr) return std::nullopt;
  return XmlDocument::parse(asText(*bytes), XmlParseMode::dropBlankText);
}

// An absent attribute adds nothing; a present one is kept as written, not upper-cased.
void addAttribute(const xmlNode* element, std::string_view attribute, std::vector<QString>& names) {
  if (const auto value = xml::attribute(element, attribute)) names.push_back(textFromUtf8(*value));
}

// Every defined name and table name of the workbook, as written.
std::vector<QString> workbookNames(const OfficePackage& package, const std::string& workbookPart) {
  std::vector<QString> names;
  if (const auto workbook = parsed(package, workbookPart)) {
    if (const xmlNode* defined = xml::firstChildElement(workbook->root(), "definedNames")) {
      for (const xmlNode* name : xml::childElements(defined, "definedName")) addAttribute(name, "name", names);
    }
  }
  // Table names come from every table part in the package order, whether or not the workbook part
  // relates to it.
  for (const std::string& part : package.order) {
    if (!part.starts_with("xl/tables/") || !isXmlPartName(part)) continue;
    if (const auto table = parsed(package, part)) {
      addAttribute(table->root(), "name", names);
      addAttribute(table->root(), "displayName", names);
    }
  }
  return names;
}

QString replaced(const ValueScrub& values, const QString& text) {
  return QString::fromStdU16String(values.replaceAll(text.toStdU16String()));
}

// New names of the table columns whose names hold a value.
std::map<QString, QString> columnsToRename(const OfficePackage& package, const ValueScrub& values) {
  std::map<QString, QString> renames;
  for (const std::string& part : package.order) {
    if (!part.starts_with("xl/tables/") || !isXmlPartName(part)) continue;
    const auto table = parsed(package, part);
    const xmlNode* columns = table ? xml::firstChildElement(table->root(), "tableColumns") : nullptr;
    if (columns == nullptr) continue;
    // `taken` is per table, so a column name only has to be unique inside its own table;
    // upper-cased keys make "Total" and "TOTAL" collide.
    std::set<QString> taken;
    for (const xmlNode* column : xml::childElements(columns, "tableColumn")) {
      const QString name = textFromUtf8(xml::attribute(column, "name").value_or(""));
      const QString fresh = replaced(values, name);
      QString unique = fresh;
      // The counter restarts at 2 for each column: two columns both scrubbed to "[NAME]" become
      // "[NAME]" and then "[NAME] 2".
      for (int number = 2; taken.contains(unique.toUpper()); ++number) unique = fresh + u' ' + QString::number(number);
      taken.insert(unique.toUpper());
      // A column renamed only to stay unique is recorded too; emplace keeps the first entry for a
      // key, so a column name met in several tables keeps the rename from the first table in
      // package order.
      if (unique != name) renames.emplace(name.toUpper(), unique);
    }
  }
  return renames;
}

}  // namespace

Renames namesToRename(const OfficePackage& package, const std::string& workbookPart, const ValueScrub& values) {
  const std::vector<QString> names = workbookNames(package, workbookPart);
  std::set<QString> taken;
  // Every existing name is taken before any is generated, so a new name can never equal one
  // already in the workbook.
  for (const QString& name : names) taken.insert(name.toUpper());
  std::map<QString, QString> renames;
  int number = 0;
  for (const QString& name : names) {
    const QString key = name.toUpper();
    // Skipping keys already renamed maps every spelling of one name to the first new name it got.
    if (key.startsWith(u"_XLNM.") || renames.contains(key)) continue;
    const std::u16string text = name.toStdU16String();
    // A name is renamed only when replaceAll changes its text.
    if (values.replaceAll(text) == text) continue;
    QString fresh;
    // The number is shared across all names: if "REDACTED_1" already exists, the first rename
    // becomes "Redacted_2" and the next "Redacted_3".
    do {
      fresh = QStringLiteral("Redacted_") + QString::number(++number);
    } while (taken.contains(fresh.toUpper()));
    taken.insert(fresh.toUpper());
    renames.emplace(key, fresh);
  }
  return {renames, columnsToRename(package, values)};
}

}  // namespace velquin::Spreadsheet

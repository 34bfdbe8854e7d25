// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/SpreadsheetRedaction.h"


#include <algorithm>
#include <map>
#include <set>

#include "library/detection/DetectionCategory.h"
#include "library/documents/AnalysisError.h"
#include "library/office/OfficePackage.h"
#include "library/office/ZipError.h"
#include "library/redaction/FileError.h"
#include "library/redaction/SpreadsheetCleanup.h"
#include "library/redaction/SpreadsheetFormulaCell.h"
#include "library/redaction/SpreadsheetKeptParts.h"
#include "library/office/SpreadsheetReading.h"
#include "library/redaction/SpreadsheetNameRenames.h"
#include "library/redaction/SpreadsheetPartRewrite.h"
#include "library/redaction/SpreadsheetScrub.h"
#include "library/redaction/SpreadsheetDrawingText.h"
#include "library/redaction/SpreadsheetReferenceLiterals.h"
#include "library/redaction/SpreadsheetRevisionLog.h"
#include "library/redaction/SpreadsheetTableColumns.h"
#include "library/redaction/LinkSpellings.h"
#include "library/redaction/SpreadsheetSheetNames.h"
#include "library/office/Workbook.h"
#include "library/office/WorkbookTexts.h"
#include "library/office/VisibleText.h"
#include "library/office/XmlStream.h"
#include "library/office/XmlNode.h"
#include "library/office/Utf8Text.h"

namespace velquin::Spreadsheet {

namespace {

// Gives the group id from "si" only when the cell's "f" element has t="shared". A cell with no
// formula, or with a formula of another type, gives nothing.
std::optional<std::string> sharedFormulaId(const xmlNode* cell) {
  const xmlNode* formula = xml::firstChildElement(cell, "f");
  if (formula == nullptr || xml::attribute(formula, "t") != "shared") return std::nullopt;
  return xml::attribute(formula, "si");
}

// Only a cell with t="s" names a shared string, through the text of its "v". Whatever
// sharedStringIndex makes of that text is returned as it is.
std::optional<std::int64_t> sharedStringOf(const xmlNode* cell) {
  if (xml::attribute(cell, "t") != "s") return std::nullopt;
  const xmlNode* value = xml::firstChildElement(cell, "v");
  if (value == nullptr) return std::nullopt;
  return sharedStringIndex(textFromUtf8(xml::stringValue(value)));
}

// The sheet names a formula cell writes as text (SpreadsheetReferenceLiterals.h);
// only a formula holding a quote and a "!" is read for them.
SheetNameRanges sheetNamesInFormulaText(const xmlNode* cell, const std::vector<QString>& sharedStrings,
                                        const std::vector<QString>& sheets) {
  const xmlNode* formula = xml::firstChildElement(cell, "f");
  if (formula == nullptr) return {};
  const std::string source = xml::stringValue(formula);
  if (source.find('"') == std::string::npos || source.find('!') == std::string::npos) return {};
  // A formula whose literals cannot be read yields no names, even when the quote and "!" are
  // present.
  const auto read = formulaCellText(cell, sharedStrings);
  return read ? sheetNamesInLiterals(*read, sheets) : SheetNameRanges{};
}

// Spans of the chosen findings on one page, by cell index. Cell ranges ascend, so each
// finding's cells are found by binary search.
std::map<std::size_t, std::vector<Redactor::Span>> spansByCell(const std::vector<Finding>& findings,
                                                                std::int64_t page,
                                                                const std::vector<Utf16Range>& cells) {
  std::map<std::size_t, std::vector<Redactor::Span>> spans;
  for (const Finding& finding : findings) {
    if (finding.pageIndex != page) continue;
    const Utf16Range range = finding.detection.utf16Range;
    // An empty or inverted finding range touches no cell.
    if (range.lowerBound >= range.upperBound) continue;
    // The predicate finds the first cell ending after the finding starts, which needs `cells` in
    // ascending, non-overlapping order. Example: cells [0,5), [5,9), [9,14) and finding [7,11).
    // The search starts at [5,9). The loop also takes [9,14), since 9 < 11, giving spans [2,4) in
    // cell 1 and [0,2) in cell 2, each relative to its cell's start.
    auto first = std::upper_bound(cells.begin(), cells.end(), range.lowerBound,
                                  [](std::int64_t at, const Utf16Range& cell) { return at < cell.upperBound; });
    for (auto cell = first; cell != cells.end() && cell->lowerBound < range.upperBound; ++cell) {
      // A zero-length cell shows nothing, so it gets no span even when the finding's range covers
      // its position.
      if (cell->lowerBound >= cell->upperBound) continue;
      const std::int64_t lower = std::max(range.lowerBound, cell->lowerBound) - cell->lowerBound;
      const std::int64_t upper = std::min(range.upperBound, cell->upperBound) - cell->lowerBound;
      // Spans are keyed by the cell's position in `cells`. One cell can collect spans from several
      // findings, overlapping or not; they are merged only when they are applied.
      spans[static_cast<std::size_t>(cell - cells.begin())].push_back(
          {{lower, upper}, QString::fromUtf8(placeholder(finding.category()).data(),
                                             static_cast<qsizetype>(placeholder(finding.category()).size()))});
    }
  }
  return spans;
}

// Rewrites the worksheet at `page`, adding the shared strings its untouched cells use.
// The part is read twice as a stream: its text, checked against the page, with the
// shared strings and shared formulas its cells name; and, only when something on the
// page was chosen, the rewrite.
// The last page also holds what the workbook shows outside its sheets, `outside`,
// whose chosen ranges are replaced there.
void redactSheet(OfficePackage& package, const Workbook& workbook, const AnalyzedDocument& document,
                 const std::vector<Finding>& findings, std::size_t page, const WorkbookTexts& outside,
                 std::set<std::int64_t>& kept, std::set<QString>& sheetsToRename, const StopCheck& stop) {
  const Workbook::Sheet& sheet = workbook.sheets[page];
  const auto* stored = package.part(sheet.path);
  // A sheet the workbook lists whose part is absent makes the page unreadable.
  if (stored == nullptr) throw AnalysisError::unreadable("sheet " + std::to_string(page + 1) + " is missing");
  const std::string_view bytes = asText(*stored);
  // Cells by index: those naming a shared string, and those of a shared formula that
  // lose it when touched.
  std::vector<std::pair<std::size_t, std::int64_t>> stringCells;
  std::vector<std::pair<std::size_t, std::string>> sharedFormulaCells;
  // For each cell index, the ranges in the cell's text of sheet names written inside formula
  // string literals.
  std::map<std::size_t, SheetNameRanges> literalSheetNames;
  std::vector<QString> sheetNames;
  // Every sheet's name is gathered, not only this sheet's, so a literal or link pointing at any
  // sheet of the workbook is recognised.
  for (const Workbook::Sheet& each : workbook.sheets) sheetNames.push_back(each.name);
  // Counts each cell the callback visits. Below, the same count is the index into text.cells and
  // the first index of the sheet's non-cell shown texts, so both reads must visit the same cells
  // in the same order.
  std::size_t cellCount = 0;
  SheetText text = sheetText(
      bytes, sheet.name, workbook.sharedStrings,
      [&](const xmlNode* cell) {
        const std::size_t index = cellCount++;
        if (auto string = sharedStringOf(cell)) stringCells.emplace_back(index, *string);
        // Only shared-formula cells whose formula cannot be read with its literals are recorded. A
        // readable formula is kept and rewritten in place, while an unreadable one is replaced by
        // an inline string when touched, which is when its group must go.
        if (auto id = sharedFormulaId(cell); id && !formulaCellText(cell, workbook.sharedStrings)) {
          sharedFormulaCells.emplace_back(index, *id);
        }
        if (const auto names = sheetNamesInFormulaText(cell, workbook.sharedStrings, sheetNames); !names.empty()) {
          literalSheetNames.emplace(index, names);
        }
      },
      stop);
  // Ranges below this count belong to the sheet itself: first its cells, then its other shown
  // texts. Anything appended after them is the workbook's outside text.
  const std::size_t sheetRanges = text.cells.size();
  if (page + 1 == workbook.sheets.size()) appendShownTexts(text, outside.visible());
  // Finding offsets are only meaningful against exactly the analysed text. Any difference,
  // including in the outside texts of the last page, refuses the sheet.
  if (text.text != document.pages[page].text) {
    throw AnalysisError::unreadable("sheet " + std::to_string(page + 1) + " changed since it was analysed");
  }

  auto spans = spansByCell(findings, static_cast<std::int64_t>(page), text.cells);
  // Spans lying wholly inside a sheet name written in a literal are dropped, and that sheet is
  // queued for renaming. A cell left with no spans counts as untouched from here on, so it keeps
  // its formula and its shared string.
  for (const auto& [index, names] : literalSheetNames) {
    const auto found = spans.find(index);
    if (found == spans.end()) continue;
    takeOutSheetNames(found->second, names, sheetsToRename);
    if (found->second.empty()) spans.erase(found);
  }
  std::map<std::size_t, std::vector<VisibleText::Replacement>> outsideReplacements;
  // Map keys ascend, so this visits exactly the outside-text spans and re-bases them to start at
  // zero; for example, with 40 sheet ranges, key 42 becomes outside text 2. Erasing them leaves
  // `spans` holding sheet ranges only. On any page but the last, no key reaches this far.
  for (auto span = spans.lower_bound(sheetRanges); span != spans.end(); span = spans.erase(span)) {
    outsideReplacements.emplace(span->first - sheetRanges, mergedReplacements(span->second));
  }
  // The sheet names that replacing the outside texts reports join the set of sheets to rename.
  sheetsToRename.merge(outside.replace(package, outsideReplacements));
  for (const auto& [index, string] : stringCells) {
    // Only untouched cells keep their string here. A touched cell's string survives only if
    // another untouched cell, or a macro or dialog sheet, still uses it.
    if (!spans.contains(index)) kept.insert(string);
  }
  std::set<std::string> sharedFormulas;
  for (const auto& [index, id] : sharedFormulaCells) {
    // A whole group is dropped when any one of its recorded members is touched.
    if (spans.contains(index)) sharedFormulas.insert(id);
  }
  // The kept strings and renames are recorded above even for a page with nothing chosen. Only the
  // rewrite is skipped, leaving the part's bytes as they were.
  if (spans.empty()) return;

  std::size_t index = 0;
  // Non-cell shown texts are numbered after the last cell, as in the first read.
  std::size_t headerIndex = cellCount;
  std::string rewritten;
  walkSheet(
      bytes,
      [&](xmlNode* row) {
        for (xmlNode* cell : xml::childElements(row, "c")) {
          const auto touched = spans.find(index);
          const Utf16Range range = text.cells[index++];
          if (touched == spans.end()) {
            // An untouched member of a dropped group loses its "f" and keeps its cached value.
            // Otherwise it would still name, by "si", a group one of whose touched members lost
            // its formula.
            if (auto id = sharedFormulaId(cell); id && sharedFormulas.contains(*id)) {
              xml::detach(xml::firstChildElement(cell, "f"));
            }
          } else if (const auto read = formulaCellText(cell, workbook.sharedStrings)) {
            replaceInFormulaCellText(cell, *read, touched->second);
          } else if (const QString shown = text.text.mid(range.lowerBound, range.length());
                     !replaceInFormulaAndCachedValue(cell, shown, touched->second)) {
            writeInlineString(cell, replaceSpans(touched->second, shown));
          }
        }
      },
      [&](xmlNode* element) {
        for (const ShownText& shown : shownTexts(element)) {
          // Every shown text advances the index, touched or not, so later texts keep their
          // numbers.
          const auto touched = spans.find(headerIndex++);
          if (touched == spans.end()) continue;
          // A link to a sheet follows the sheet's new name instead of losing it.
          if (shown.attribute == "location") {
            if (const auto name = sheetNameInReference(shown.text.visible, sheetNames)) {
              // A span inside the sheet name a location starts with renames that sheet instead.
              // Spans in the rest of the location are still replaced.
              takeOutSheetNames(touched->second, {*name}, sheetsToRename);
            }
          }
          // A location whose only spans were in the sheet name is left as written.
          if (!touched->second.empty()) shown.replace(mergedReplacements(touched->second));
        }
      },
      &rewritten, stop);
  package.setPart(sheet.path, toBytes(rewritten));
}

// Macro and dialog sheets are no pages, but their cells index the same strings.
void keepStringsOfNonPageSheets(const OfficePackage& package, const Workbook& workbook, std::set<std::int64_t>& kept,
                                const StopCheck& stop) {
  for (const std::string& path : workbook.nonPageSheetPaths) {
    const auto* bytes = package.part(path);
    if (bytes == nullptr) continue;
    try {
      // With no output buffer given, the part is only read, never rewritten.
      walkSheet(
          asText(*bytes),
          [&](xmlNode* row) {
            for (const xmlNode* cell : xml::childElements(row, "c")) {
              if (auto string = sharedStringOf(cell)) kept.insert(*string);
            }
          },
          [](xmlNode*) {}, nullptr, stop);
    } catch (const AnalysisError&) {
      // A sheet that cannot be walked keeps none of its strings, and the walk moves on to the next
      // path.
      continue;
    }
  }
}

void emptyUnusedSharedStrings(OfficePackage& package, const Workbook& workbook, const std::set<std::int64_t>& kept,
                              const StopCheck& stop) {
  if (!workbook.sharedStringsPath) return;
  const auto* bytes = package.part(*workbook.sharedStringsPath);
  if (bytes == nullptr) return;
  // Counts each depth-1 "si" in document order, which is the index cells store in their "v".
  std::int64_t index = 0;
  std::string rewritten;
  try {
    XmlStream::walk(
        asText(*bytes), [](int depth, std::string_view name) { return depth == 1 && name == "si"; },
        [&](xmlNode* item) {
          if (!kept.contains(index++)) {
            // An unused item is left with one empty "t" instead of being removed, so the number of
            // items, and so every later index, stays the same.
            xml::removeChildren(item);
            xml::appendChild(item, xml::newElement(item, "t"));
          }
          return true;
        },
        &rewritten, {}, stop);
  } catch (const AnalysisError&) {
    // A shared-strings part that cannot be walked stays unchanged. The final search of every part
    // for chosen values still reads it.
    return;
  }
  package.setPart(*workbook.sharedStringsPath, toBytes(rewritten));
}

// The archive of the copy. Past the limits of a ZIP archive without ZIP64 the copy
// cannot be written, and the reason says which limit.
OfficePackage::Bytes serialized(const OfficePackage& package, const StopCheck& stop) {
  try {
    return package.serialize(stop);
  } catch (const ZipError&) {
    // The total of the parts' sizes is shown in MB by shifting right 20 bits; for example,
    // 5,000,000,000 bytes gives 4768.
    std::int64_t total = 0;
    for (const auto& [name, bytes] : package.parts) total += static_cast<std::int64_t>(bytes.size());
    const std::string reason =
        package.order.size() >= 65535
            ? "the copy would hold " + std::to_string(package.order.size()) +
                  " parts; a ZIP archive holds fewer than 65,535"
            : "the copy would hold " + std::to_string(total >> 20) + " MB; a ZIP archive holds less than 4 GB";
    throw AnalysisError(AnalysisError::Case::tooLarge, reason);
  }
}

// The reason an error was made with ("the part could not be rewritten"), without
// its case's message.
std::string reasonOf(const AnalysisError& error) {
  // The case's message is cut from the front, then one surrounding " (" and ")". Example:
  // "<message> (the part could not be rewritten)" gives "the part could not be rewritten".
  std::string_view text = error.errorDescription();
  text.remove_prefix(std::min(text.size(), AnalysisError::message(error.errorCase()).size()));
  if (text.starts_with(" (") && text.ends_with(')')) text = text.substr(2, text.size() - 3);
  return std::string(text);
}

void writeCopy(const std::filesystem::path& output, const OfficePackage::Bytes& archive) {
  // fromRawData wraps the archive's bytes without copying them, so the archive must outlive the
  // write, as the caller's reference does.
  Redactor::writeAtomically(output, QByteArray::fromRawData(reinterpret_cast<const char*>(archive.data()),
                                                            static_cast<qsizetype>(archive.size())));
}

}  // namespace

std::vector<Redactor::Span> mergeSpans(std::vector<Redactor::Span> spans) {
  // The stable sort keeps the input order among spans with equal starts, so the earlier one keeps
  // its placeholder after merging.
  std::stable_sort(spans.begin(), spans.end(), [](const Redactor::Span& a, const Redactor::Span& b) {
    return a.range.lowerBound < b.range.lowerBound;
  });
  std::vector<Redactor::Span> merged;
  for (Redactor::Span& span : spans) {
    // Example: [2,5), [4,8) and [8,10) give [2,8) with the first span's placeholder. [8,10) stays
    // separate, since 8 < 8 is false.
    if (!merged.empty() && span.range.lowerBound < merged.back().range.upperBound) {
      merged.back().range.upperBound = std::max(merged.back().range.upperBound, span.range.upperBound);
    } else {
      merged.push_back(std::move(span));
    }
  }
  return merged;
}

std::vector<VisibleText::Replacement> mergedReplacements(std::vector<Redactor::Span> spans) {
  std::vector<VisibleText::Replacement> replacements;
  for (Redactor::Span& span : mergeSpans(std::move(spans))) replacements.push_back({span.range, std::move(span.placeholder)});
  return replacements;
}

QString replaceSpans(std::vector<Redactor::Span> spans, const QString& text) {
  const std::vector<Redactor::Span> merged = mergeSpans(std::move(spans));
  QString result = text;
  // Replacing from the back keeps earlier offsets valid when a placeholder's length differs from
  // the range it replaces. Example: in "abcdef" with [1,2) and [4,5), replacing [4,5) first leaves
  // [1,2) pointing at "b".
  for (auto span = merged.rbegin(); span != merged.rend(); ++span) {
    result.replace(span->range.lowerBound, span->range.length(), span->placeholder);
  }
  return result;
}

void writeInlineString(xmlNode* cell, const QString& text) {
  for (xmlNode* child : xml::childElements(cell)) {
    const auto name = xml::localName(child);
    if (name == "f" || name == "v" || name == "is") xml::detach(child);
  }
  xml::removeAttribute(cell, "t");
  xml::setAttribute(cell, "t", "inlineStr");
  xmlNode* inlineString = xml::newElement(cell, "is");
  xmlNode* t = xml::newElement(cell, "t", text.toStdString());
  // Keeps leading and trailing spaces of the text as written.
  xml::setAttribute(t, "xml:space", "preserve");
  xml::appendChild(inlineString, t);
  // The new "is" goes before an extension list, which ends a cell's children in SpreadsheetML
  // element order.
  if (xmlNode* extension = xml::firstChildElement(cell, "extLst")) {
    xml::insertBefore(extension, inlineString);
  } else {
    xml::appendChild(cell, inlineString);
  }
}

WorkbookCopy redact(const AnalyzedDocument& document, const std::vector<Finding>& findings,
                    const std::filesystem::path& output, const StopCheck& stop) {
  // Parts that isRemovedUnread names are never loaded, so nothing in them is read.
  OfficePackage package =
      OfficePackage::load(document.url, [](std::string_view name) { return !isRemovedUnread(name); }, stop);
  const Workbook workbook = Workbook::parse(package);
  // Page index and sheet index must coincide for every finding to reach its sheet.
  if (workbook.sheets.size() != document.pages.size()) {
    throw AnalysisError::unreadable("the workbook's sheets changed since it was analysed");
  }

  throwIfStopped(stop);
  // Both are read from the package before any sheet is rewritten.
  const WorkbookTexts outside = WorkbookTexts::read(package, workbook);
  const TableHeaders tables = TableHeaders::read(package, workbook);
  std::set<std::int64_t> kept;
  std::set<QString> sheetsToRename;
  for (std::size_t page = 0; page < workbook.sheets.size(); ++page) {
    try {
      redactSheet(package, workbook, document, findings, page, outside, kept, sheetsToRename, stop);
    } catch (const AnalysisError& error) {
      // An error that already carries its own reason passes through unchanged. A bare one, whose
      // description is just its case's message, gets the sheet number as its reason.
      if (error.errorDescription() != AnalysisError::message(error.errorCase())) throw;
      throw AnalysisError(error.errorCase(), "sheet " + std::to_string(page + 1) + " could not be read");
    }
  }
  // Runs after every sheet is rewritten, so changed header cells are seen.
  tables.followHeaders(package, workbook);
  // `kept` must hold every page's and every non-page sheet's strings before any string is emptied.
  keepStringsOfNonPageSheets(package, workbook, kept, stop);
  emptyUnusedSharedStrings(package, workbook, kept, stop);

  replaceInLinkTargets(package, findings);

  throwIfStopped(stop);
  removeComments(package);
  scrubDocProps(package);
  const bool embeddedObjectsRemoved = removeEmbeddedObjects(package);
  WorkbookCopy copy;
  if (auto note = removeRevisionLog(package)) copy.removed.push_back(std::move(*note));
  // Computed after comments, properties, objects and the revision log are gone, so it reflects
  // what remains.
  const OfficePackage::NameSet needed = partsNeeded(package, workbook);
  const std::vector<std::string> unprovable = removeUnprovableParts(package, embeddedObjectsRemoved, needed);
  copy.removed.insert(copy.removed.end(), unprovable.begin(), unprovable.end());
  copy.pictures = blankMedia(package);

  const ValueScrub scrub(scrubValues(document, findings, stop), stop);
  throwIfStopped(stop);
  // The renames use `sheetsToRename` as gathered from the sheets, before any other part is
  // rewritten.
  renameSheetsHolding(package, workbook.part, scrub, sheetsToRename);
  throwIfStopped(stop);
  joinRunsHolding(package, scrub);
  std::vector<std::string> rewriteNotes;
  try {
    rewriteNotes = rewritePartsHolding(package, scrub, namesToRename(package, workbook.part, scrub),
                                       partsReferenced(package, needed), stop);
  } catch (const AnalysisError& error) {
    // A size limit passes through as tooLarge. Any other failure to rewrite refuses the copy, with
    // the reason found inside the error.
    if (error.errorCase() == AnalysisError::Case::tooLarge) throw;
    throw FileError::copyRefused(document.url, reasonOf(error));
  }
  copy.removed.insert(copy.removed.end(), rewriteNotes.begin(), rewriteNotes.end());
  // The last check of content: any part still holding a chosen value refuses the copy.
  if (const auto part = scrub.firstPartHolding(package, stop)) {
    throw FileError::copyRefused(document.url, "a chosen value stays in " + *part + " where the copy cannot change it");
  }
  if (const auto problems = package.validate(stop); !problems.empty()) {
    // Only the first problem found is given as the reason.
    throw FileError::copyRefused(document.url, "the copy would be inconsistent: " + problems.front());
  }

  // The only write in this function, reached only after every check and removal above.
  writeCopy(output, serialized(package, stop));
  return copy;
}

}  // namespace velquin::Spreadsheet

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/SpreadsheetScrub.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <map>
#include <set>
#include <unordered_set>

#include "library/detection/DetectionCategory.h"
#include "library/documents/AnalysisError.h"
#include "library/office/XmlBudget.h"
#include "library/office/XmlStream.h"
#include "library/office/XmlNode.h"
#include "library/office/Utf8Text.h"
#include "library/office/XmlPartText.h"
#include "library/redaction/FormulaRewrite.h"
#include "library/redaction/SpreadsheetPartRewrite.h"

namespace velquin::Spreadsheet {

namespace {

// A replacement can join text around a placeholder into a new occurrence; a few
// passes settle every real case, and the proof catches anything beyond.
constexpr int kMaxPasses = 8;

std::u16string fromAscii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::u16string normalized(const std::u16string& text, bool composed) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer =
      composed ? icu::Normalizer2::getNFCInstance(status) : icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) return text;
  const icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
  if (normalizer->isNormalized(source, status) && U_SUCCESS(status)) return text;
  status = U_ZERO_ERROR;
  const icu::UnicodeString result = normalizer->normalize(source, status);
  if (U_FAILURE(status)) return text;
  return std::u16string(result.getBuffer(), static_cast<std::size_t>(result.length()));
}

std::u16string escaped(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string utf8(const std::u16string& text) {
  std::string out;
  icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
  return out;
}

// The bytes from `offset` on read as UTF-16 code units of the given byte order; a
// last odd byte is left out.
void utf16Units(std::string_view bytes, std::size_t offset, bool bigEndian, std::u16string& units) {
  units.clear();
  if (bytes.size() < offset + 2) return;
  units.resize((bytes.size() - offset) / 2);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[offset + 2 * i]);
    const auto second = static_cast<unsigned char>(bytes[offset + 2 * i + 1]);
    units[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  }
}

// Calls `onEvent` for every node of the part read as a stream; false when the part is
// not well-formed or past the stream budget.
bool streamEvents(std::string_view bytes, const XmlStream::EventVisitor& onEvent, const StopCheck& stop) {
  try {
    XmlStream::walk(bytes, [](int, std::string_view) { return false; }, [](xmlNode*) { return true; }, nullptr,
                    onEvent, stop);
    return true;
  } catch (const AnalysisError&) {
    return false;
  }
}

// Every text and attribute value of the part as the parser reads it (character
// references and predefined entities resolved), in UTF-8, each followed by U+0000,
// which no XML text can hold, so no match runs from one into the next.
std::string readableText(std::string_view bytes, const StopCheck& stop) {
  std::string text;
  const bool read = streamEvents(
      bytes,
      [&](const XmlEvent& event) {
        if (event.kind != XmlEvent::Kind::text && event.kind != XmlEvent::Kind::attribute) return;
        text.append(event.value);
        text.push_back('\0');
      },
      stop);
  return read ? text : std::string();
}

// The bodies of the comments and processing instructions of `bytes` (the XML
// declaration excepted), each followed by U+0000.
void appendCommentsAndInstructions(std::string_view bytes, std::string& text) {
  for (const auto& [open, close] : {std::pair<std::string_view, std::string_view>{"<!--", "-->"}, {"<?", "?>"}}) {
    for (std::size_t at = bytes.find(open); at != std::string_view::npos; at = bytes.find(open, at + 1)) {
      const std::size_t end = bytes.find(close, at + open.size());
      if (end == std::string_view::npos) break;
      const std::string_view body = bytes.substr(at + open.size(), end - at - open.size());
      if (!body.starts_with("xml ")) text.append(body).push_back('\0');
    }
  }
}

std::string_view localPart(std::string_view qualified) {
  const std::size_t colon = qualified.find(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

}  // namespace

bool isMarkupAttribute(std::string_view qualifiedName, std::string_view namespaceUri) {
  static const std::set<std::string_view> names = {"Type", "ContentType", "PartName", "Extension", "Id",
                                                   "TargetMode", "Ignorable", "Requires", "ProcessContent",
                                                   "MustUnderstand", "PreserveElements", "PreserveAttributes", "uri"};
  if (qualifiedName == "xmlns" || qualifiedName.starts_with("xmlns:")) return true;
  if (namespaceUri == xml::relationshipsNamespace) return true;
  return names.contains(localPart(qualifiedName));
}

std::size_t graphemeCount(const std::u16string& text) {
  // An iterator is costly to create and serves one text at a time: one per thread.
  thread_local std::unique_ptr<icu::BreakIterator> breaks = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> created(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(created) : nullptr;
  }();
  if (!breaks) return text.size();
  const icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
  breaks->setText(source);
  std::size_t count = 0;
  for (int32_t at = breaks->next(); at != icu::BreakIterator::DONE; at = breaks->next()) ++count;
  return count;
}

std::vector<ScrubValue> scrubValues(const AnalyzedDocument& document, const std::vector<Finding>& chosen,
                                    const StopCheck& stop) {
  StopCounter stops(stop);
  std::unordered_set<std::int64_t> chosenIds;
  for (const Finding& finding : chosen) chosenIds.insert(finding.id);
  std::set<std::u16string> unchosen;
  for (const Finding& finding : document.allFindings()) {
    stops.step();
    if (!chosenIds.contains(finding.id)) unchosen.insert(finding.value());
  }
  std::vector<ScrubValue> values;
  std::set<std::u16string> seen;
  for (const Finding& finding : chosen) {
    stops.step();
    const std::u16string& value = finding.value();
    if (unchosen.contains(value) || !seen.insert(value).second || graphemeCount(value) <= 3) continue;
    values.push_back({value, fromAscii(placeholder(finding.category()))});
  }
  return values;
}

ValueScrub::Patterns ValueScrub::patternsOf(const std::vector<ScrubValue>& values, const StopCheck& stop) {
  Patterns patterns;
  std::set<std::u16string> seenText;
  std::set<std::string> seenRaw;
  StopCounter stops(stop);
  for (const ScrubValue& value : values) {
    stops.step();
    const std::u16string composed = normalized(value.value, true);
    const std::u16string decomposed = normalized(value.value, false);
    for (const std::u16string& form : {composed, decomposed, escaped(composed), escaped(decomposed)}) {
      if (form.empty() || !seenText.insert(form).second) continue;
      patterns.text.push_back(form);
      patterns.placeholders.push_back(value.placeholder);
      std::string bytes = utf8(form);
      // A form long enough for the link spellings is found among them.
      if (!ValueSpellings::searches(form) && seenRaw.insert(bytes).second) patterns.raw.push_back(std::move(bytes));
    }
  }
  return patterns;
}

ValueScrub::ValueScrub(const std::vector<ScrubValue>& values, const StopCheck& stop)
    : ValueScrub(patternsOf(values, stop)) {}

ValueScrub::ValueScrub(Patterns patterns)
    : spellings_(patterns.text, patterns.placeholders),
      placeholders_(std::move(patterns.placeholders)),
      empty_(patterns.text.empty()),
      text_(patterns.text),
      rawEmpty_(patterns.raw.empty()),
      raw_(patterns.raw) {}

std::u16string ValueScrub::replaceAll(std::u16string text) const {
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    const auto matches = text_.findAll(text);
    if (matches.empty()) break;
    std::u16string next;
    next.reserve(text.size());
    std::size_t position = 0;
    for (const auto& match : matches) {
      next.append(text, position, match.start - position);
      next.append(placeholders_[match.pattern]);
      position = match.start + match.length;
    }
    next.append(text, position);
    text.swap(next);
  }
  if (const auto spelled = spellings_.replaced(QString::fromStdU16String(text))) return spelled->toStdU16String();
  return text;
}

bool ValueScrub::utf8Holds(std::string_view text) const {
  return spellings_.mayHold(text) || (!rawEmpty_ && raw_.containsAny(text));
}

bool ValueScrub::mayHold(std::string_view bytes, const StopCheck& stop) const {
  if (empty_) return false;
  if (utf8Holds(bytes)) return true;
  // Without a reference, every text and attribute value stands in the bytes as it is.
  return bytes.find('&') != std::string_view::npos && utf8Holds(readableText(bytes, stop));
}

std::optional<std::u16string> ValueScrub::wholeValue(std::u16string_view text) const {
  if (empty_ || text.empty()) return std::nullopt;
  const auto matches = text_.findAll(text);
  if (matches.size() != 1 || matches.front().start != 0 || matches.front().length != text.size()) return std::nullopt;
  return placeholders_[matches.front().pattern];
}

bool ValueScrub::contentHolds(std::string_view bytes, const StopCheck& stop) const {
  // Texts and attribute values to search, each followed by U+0000, and whether a
  // number or a cell value already is a value as a whole.
  std::string text;
  bool whole = false;
  const auto add = [&](std::string_view value, bool wholeOnly) {
    const QString shown = textFromUtf8(value);
    if (wholeOnly || isNumeral(shown)) {
      whole = whole || wholeValue(shown.trimmed().toStdU16String()).has_value();
    } else {
      text.append(value).push_back('\0');
    }
  };
  std::vector<std::string> names;  // of the open elements, local
  std::vector<bool> stringCells;   // whether each open element is a cell holding a string
  std::string target;
  bool external = false;
  const auto flushTarget = [&] {
    if (external) text.append(target).push_back('\0');
    target.clear();
    external = false;
  };
  const bool read = streamEvents(bytes, [&](const XmlEvent& event) {
    if (event.kind != XmlEvent::Kind::attribute) flushTarget();
    switch (event.kind) {
      case XmlEvent::Kind::start:
        names.emplace_back(localPart(event.name));
        stringCells.push_back(false);
        break;
      case XmlEvent::Kind::end:
        if (!names.empty()) names.pop_back();
        if (!stringCells.empty()) stringCells.pop_back();
        break;
      case XmlEvent::Kind::attribute:
        if (event.name == "Target") {
          target = event.value;
        } else if (event.name == "TargetMode") {
          external = event.value == "External";
        } else if (event.name == "t" && !names.empty() && names.back() == "c") {
          stringCells.back() = event.value == "str" || event.value == "inlineStr";
        } else if (!isMarkupAttribute(event.name, event.namespaceUri)) {
          add(event.value, false);
        }
        break;
      case XmlEvent::Kind::text: {
        const std::string_view parent = names.empty() ? std::string_view() : std::string_view(names.back());
        if (isFormulaElement(parent)) {
          replaceInStringLiterals(textFromUtf8(event.value), [&](const QString& literal) {
            add(literal.toStdString(), false);
            return literal;
          });
        } else {
          const bool cellValue = parent == "v" && names.size() >= 2 && names[names.size() - 2] == "c" &&
                                 !stringCells[stringCells.size() - 2];
          add(event.value, cellValue);
        }
        break;
      }
    }
  }, stop);
  flushTarget();
  if (!read || whole) return true;
  appendCommentsAndInstructions(bytes, text);
  return utf8Holds(text);
}

bool ValueScrub::partHolds(const std::string& name, std::string_view bytes, const StopCheck& stop) const {
  if (empty_) return false;
  if (isXmlPartName(name)) {
    const XmlPartText decoded = XmlPartText::decode(bytes);
    if (decoded.isCleanUtf8()) {
      // Markup is no content: a value may be a word of it, as long as no text, no
      // attribute value and no comment holds it.
      const bool referenced = bytes.find('&') != std::string_view::npos;
      return (referenced || utf8Holds(bytes)) && contentHolds(bytes, stop);
    }
  }
  if (utf8Holds(bytes)) return true;
  // The raw bytes in UTF-16, either byte order, from an even or an odd offset: a
  // value stored at any byte offset is seen.
  std::u16string units;
  for (const bool bigEndian : {false, true}) {
    for (const std::size_t offset : {0u, 1u}) {
      utf16Units(bytes, offset, bigEndian, units);
      if (text_.containsAny(units)) return true;
    }
  }
  const XmlPartText decoded = XmlPartText::decode(bytes);
  if (text_.containsAny(decoded.text) ||
      spellings_.mayHold(QString::fromStdU16String(decoded.text).toStdString())) {
    return true;
  }
  // Without a reference, every text and attribute value stands in the decoded text
  // as it is and was searched there already.
  return isXmlPartName(name) && decoded.text.find(u'&') != std::u16string::npos &&
         utf8Holds(readableText(bytes, stop));
}

std::optional<std::string> ValueScrub::firstPartHolding(const OfficePackage& package, const StopCheck& stop) const {
  for (const std::string& name : package.order) {
    throwIfStopped(stop);
    const auto* bytes = package.part(name);
    if (bytes != nullptr && partHolds(name, asText(*bytes), stop)) return name;
  }
  return std::nullopt;
}

}  // namespace velquin::Spreadsheet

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
#include "library/office/XmlDocument.h"
#include "library/office/XmlNode.h"
#include "library/office/XmlPartText.h"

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

std::string utf16(const std::u16string& text, bool bigEndian) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
  }
  return out;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool isXmlPart(std::string_view name) { return endsWith(name, ".xml") || endsWith(name, ".rels") || endsWith(name, ".vml"); }

// Element qualified names, namespace declarations and attribute qualified names of
// the whole tree, in document order.
void collectMarkup(const xmlNode* node, std::vector<std::string>& markup) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    markup.push_back("<" + xml::qualifiedName(child));
    for (const xmlNs* ns = child->nsDef; ns != nullptr; ns = ns->next) {
      markup.push_back(std::string("xmlns:") + (ns->prefix ? reinterpret_cast<const char*>(ns->prefix) : "") + "=" +
                       (ns->href ? reinterpret_cast<const char*>(ns->href) : ""));
    }
    if (child->ns != nullptr && child->ns->href != nullptr) {
      markup.push_back(std::string("@ns=") + reinterpret_cast<const char*>(child->ns->href));
    }
    for (const xmlAttr* attr = child->properties; attr != nullptr; attr = attr->next) {
      std::string name = "@";
      if (attr->ns != nullptr) {
        if (attr->ns->prefix != nullptr) name += std::string(reinterpret_cast<const char*>(attr->ns->prefix)) + ":";
        name += std::string("{") + reinterpret_cast<const char*>(attr->ns->href) + "}";
      }
      name += reinterpret_cast<const char*>(attr->name);
      markup.push_back(std::move(name));
    }
    collectMarkup(child, markup);
    markup.push_back(">");
  }
}

// Every text node and attribute value of the tree as the parser reads it (character
// references and predefined entities resolved), each followed by U+0000, which no XML
// text can hold, so no match runs from one into the next.
void collectReadableText(const xmlNode* node, std::string& text) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      if (child->content != nullptr) text.append(reinterpret_cast<const char*>(child->content));
      text.push_back('\0');
    } else if (child->type == XML_ELEMENT_NODE) {
      for (const xmlAttr* attr = child->properties; attr != nullptr; attr = attr->next) {
        text.append(xml::stringValue(reinterpret_cast<const xmlNode*>(attr)));
        text.push_back('\0');
      }
      collectReadableText(child, text);
    }
  }
}

std::u16string readableText(std::string_view bytes) {
  auto document = XmlDocument::parse(bytes, XmlParseMode::keepWhitespace);
  if (!document) return {};
  std::string text;
  collectReadableText(reinterpret_cast<const xmlNode*>(document->get()), text);
  const icu::UnicodeString decoded = icu::UnicodeString::fromUTF8(text);
  return std::u16string(decoded.getBuffer(), static_cast<std::size_t>(decoded.length()));
}

std::optional<std::vector<std::string>> markupOf(std::string_view bytes) {
  auto document = XmlDocument::parse(bytes, XmlParseMode::keepWhitespace);
  if (!document) return std::nullopt;
  std::vector<std::string> markup;
  collectMarkup(reinterpret_cast<const xmlNode*>(document->get()), markup);
  return markup;
}

}  // namespace

std::size_t graphemeCount(const std::u16string& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) return text.size();
  const icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
  breaks->setText(source);
  std::size_t count = 0;
  for (int32_t at = breaks->next(); at != icu::BreakIterator::DONE; at = breaks->next()) ++count;
  return count;
}

std::vector<ScrubValue> scrubValues(const AnalyzedDocument& document, const std::vector<Finding>& chosen) {
  std::unordered_set<std::int64_t> chosenIds;
  for (const Finding& finding : chosen) chosenIds.insert(finding.id);
  std::set<std::u16string> unchosen;
  for (const Finding& finding : document.allFindings()) {
    if (!chosenIds.contains(finding.id)) unchosen.insert(finding.value());
  }
  std::vector<ScrubValue> values;
  std::set<std::u16string> seen;
  for (const Finding& finding : chosen) {
    const std::u16string& value = finding.value();
    if (unchosen.contains(value) || !seen.insert(value).second || graphemeCount(value) <= 3) continue;
    values.push_back({value, fromAscii(placeholder(finding.category()))});
  }
  return values;
}

ValueScrub::Patterns ValueScrub::patternsOf(const std::vector<ScrubValue>& values) {
  Patterns patterns;
  std::set<std::u16string> seenText;
  std::set<std::string> seenRaw;
  for (const ScrubValue& value : values) {
    const std::u16string composed = normalized(value.value, true);
    const std::u16string decomposed = normalized(value.value, false);
    for (const std::u16string& form : {composed, decomposed, escaped(composed), escaped(decomposed)}) {
      if (form.empty() || !seenText.insert(form).second) continue;
      patterns.text.push_back(form);
      patterns.placeholders.push_back(value.placeholder);
      for (std::string bytes : {utf8(form), utf16(form, false), utf16(form, true)}) {
        if (seenRaw.insert(bytes).second) patterns.raw.push_back(std::move(bytes));
      }
    }
  }
  return patterns;
}

ValueScrub::ValueScrub(const std::vector<ScrubValue>& values) : ValueScrub(patternsOf(values)) {}

ValueScrub::ValueScrub(Patterns patterns)
    : placeholders_(std::move(patterns.placeholders)),
      empty_(patterns.text.empty()),
      text_(patterns.text),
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
  return text;
}

void ValueScrub::scrub(OfficePackage& package) const {
  if (empty_) return;
  const std::vector<std::string> names = package.order;
  for (const std::string& name : names) {
    if (!isXmlPart(name)) continue;
    const auto* bytes = package.part(name);
    if (bytes == nullptr) continue;
    const XmlPartText decoded = XmlPartText::decode(asText(*bytes));
    if (!text_.containsAny(decoded.text)) continue;
    if (!decoded.clean) throw AnalysisError::unreadable();
    const auto rewritten = decoded.encode(replaceAll(decoded.text));
    if (!rewritten) throw AnalysisError::unreadable();
    const auto before = markupOf(asText(*bytes));
    const auto after = markupOf(*rewritten);
    if (!before || !after || *before != *after) throw AnalysisError::unreadable();
    package.setPart(name, toBytes(*rewritten));
  }
}

bool ValueScrub::anyLeft(const OfficePackage& package) const {
  if (empty_) return false;
  for (const std::string& name : package.order) {
    const auto* bytes = package.part(name);
    if (bytes == nullptr) continue;
    if (raw_.containsAny(asText(*bytes))) return true;
    const XmlPartText decoded = XmlPartText::decode(asText(*bytes));
    if (text_.containsAny(decoded.text)) return true;
    // Without a reference, every text and attribute value stands in the decoded text
    // as it is and was searched there already.
    if (isXmlPart(name) && decoded.text.find(u'&') != std::u16string::npos &&
        text_.containsAny(readableText(asText(*bytes)))) {
      return true;
    }
  }
  return false;
}

}  // namespace velquin::Spreadsheet

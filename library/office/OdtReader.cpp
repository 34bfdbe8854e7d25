// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/OdtReader.h"

#include "library/documents/AnalysisError.h"
#include "library/office/XmlBudget.h"
#include "library/office/XmlDocument.h"
#include "library/office/XmlNode.h"
#include "library/office/Utf8Text.h"

#include <algorithm>
#include <map>
#include <string>

namespace velquin {

namespace {

constexpr int maxNesting = 512;
constexpr int maxRepeatedRows = 1024;
constexpr int maxSpaces = 1024;

bool isElement(const xmlNode* node) { return node->type == XML_ELEMENT_NODE; }

// A missing or unparsable attribute, or a count below 1, gives 1; larger counts are capped, so
// number-rows-repeated="1000000" reads 1024 rows.
int repeatCount(const xmlNode* node, std::string_view attribute, int cap) {
  const std::optional<std::string> value = xml::attribute(node, attribute);
  if (!value) return 1;
  bool ok = false;
  const long long count = QString::fromStdString(*value).toLongLong(&ok);
  if (!ok || count < 1) return 1;
  return static_cast<int>(std::min<long long>(count, cap));
}

struct Style {
  RichTextAttributes attributes;
  bool hidden = false;
};

// Automatic styles of content.xml: name -> the character attributes they set.
std::map<std::string, Style> automaticStyles(const xmlNode* root) {
  std::map<std::string, Style> styles;
  const xmlNode* automatic = xml::firstChildElement(root, "automatic-styles");
  if (!automatic) return styles;
  for (const xmlNode* style : xml::childElements(automatic, "style")) {
    const std::optional<std::string> name = xml::attribute(style, "style:name");
    const xmlNode* properties = xml::firstChildElement(style, "text-properties");
    // A style without a name or without text properties is left out, so a lookup of it falls back
    // to the inherited style.
    if (!name || !properties) continue;
    Style s;
    RichTextAttributes& a = s.attributes;
    a.bold = xml::attribute(properties, "fo:font-weight").value_or("") == "bold";
    a.italic = xml::attribute(properties, "fo:font-style").value_or("") == "italic";
    const std::string underline = xml::attribute(properties, "style:text-underline-style").value_or("none");
    a.underline = underline != "none";
    const QString size = QString::fromStdString(xml::attribute(properties, "fo:font-size").value_or(""));
    // Only sizes given in pt are read, clamped to 0..10000.
    if (size.endsWith(QStringLiteral("pt"))) a.fontSize = std::clamp(size.chopped(2).toDouble(), 0.0, 10000.0);
    a.fontFamily = QString::fromStdString(xml::attribute(properties, "style:font-name").value_or(""));
    s.hidden = xml::attribute(properties, "text:display").value_or("") == "none";
    styles.emplace(*name, std::move(s));
  }
  return styles;
}

class Reader {
 public:
  explicit Reader(std::map<std::string, Style> styles) : styles_(std::move(styles)) {}

  RichText read(const xmlNode* root) {
    const xmlNode* body = xml::firstChildElement(root, "body");
    const xmlNode* text = body ? xml::firstChildElement(body, "text") : nullptr;
    // The root must be document-content with a body holding text; anything else throws before any
    // text is read.
    if (xml::localName(root) != "document-content" || !text) throw OdtError("no office:text body");
    blocks(text, 0);
    // Makes a non-empty result end in a newline.
    if (text_.length() > 0 && !text_.text().endsWith(QChar(u'\n'))) text_.append(u'\n', {});
    return std::move(text_);
  }

 private:
  static void checkDepth(int depth) {
    if (depth > maxNesting) throw OdtError("elements nested too deeply");
  }

  // Merges a named automatic style over the inherited one: bold, italic, underline and hidden can
  // only be switched on, while a positive size or a non-empty family replaces the inherited value.
  // Names not among the automatic styles leave the style as inherited.
  Style styled(const xmlNode* node, const Style& inherited) const {
    const std::optional<std::string> name = xml::attribute(node, "text:style-name");
    if (!name) return inherited;
    const auto found = styles_.find(*name);
    if (found == styles_.end()) return inherited;
    Style result = inherited;
    const RichTextAttributes& a = found->second.attributes;
    result.attributes.bold |= a.bold;
    result.attributes.italic |= a.italic;
    result.attributes.underline |= a.underline;
    if (a.fontSize > 0) result.attributes.fontSize = a.fontSize;
    if (!a.fontFamily.isEmpty()) result.attributes.fontFamily = a.fontFamily;
    result.hidden |= found->second.hidden;
    return result;
  }

  void blocks(const xmlNode* parent, int depth) {
    checkDepth(depth);
    for (const xmlNode* node = parent->children; node; node = node->next) {
      if (!isElement(node)) continue;
      const std::string_view name = xml::localName(node);
      if (name == "p" || name == "h") {
        paragraph(node, depth + 1);
      } else if (name == "table") {
        table(node, depth + 1);
      } else if (name == "tracked-changes" || name == "soft-page-break" || name == "annotation" ||
                 name == "note" || name == "number" || name == "index-title-template" ||
                 name.ends_with("-source") || name == "sequence-decls" || name == "variable-decls" ||
                 name == "user-field-decls") {
        continue;
      } else if (name == "frame") {
        // A block-level frame starts from an empty style, as no paragraph surrounds it.
        frame(node, Style{}, depth + 1);
      } else {
        // Any other element, such as a list or section, is walked as more blocks.
        blocks(node, depth + 1);
      }
    }
  }

  void table(const xmlNode* parent, int depth) {
    checkDepth(depth);
    for (const xmlNode* node = parent->children; node; node = node->next) {
      if (!isElement(node)) continue;
      const std::string_view name = xml::localName(node);
      if (name == "table-row") {
        const int repeat = repeatCount(node, "table:number-rows-repeated", maxRepeatedRows);
        // The same row element is read once per repeat, each copy adding its text again.
        for (int i = 0; i < repeat; ++i) row(node, depth + 1);
      } else if (name == "table-rows" || name == "table-header-rows" || name == "table-row-group") {
        table(node, depth + 1);
      }
    }
  }

  void row(const xmlNode* row, int depth) {
    bool anyCell = false;
    for (const xmlNode* cell : xml::childElements(row, "table-cell")) {
      const int repeat = repeatCount(cell, "table:number-columns-repeated", maxOdtRepeatedColumns);
      for (int i = 0; i < repeat; ++i) {
        blocks(cell, depth + 1);
        // A cell's last paragraph ends in a newline, which becomes the cell's tab; a cell that
        // left no newline gets one appended. Example: cells "a" and "b" give "a\n", "a\t",
        // "a\tb\n", "a\tb\t".
        if (!replaceLast(u'\n', u'\t')) text_.append(u'\t', {});
        // Checked after every cell, since repeats multiply text; an overlong text throws rather
        // than being cut.
        if (text_.length() > maxOdtTextLength) throw OdtError("text too long");
        anyCell = true;
      }
    }
    // The row's last tab becomes its newline, so the example row ends as "a\tb\n".
    if (anyCell) replaceLast(u'\t', u'\n');
  }

  bool replaceLast(char16_t from, char16_t to) {
    if (text_.length() == 0 || text_.text().back() != QChar(from)) return false;
    text_.replaceLastCharacter(to);
    return true;
  }

  void paragraph(const xmlNode* p, int depth) {
    // Set so the paragraph's leading white space is dropped, and set again after the newline so
    // the next block starts the same way.
    lastWasSpace_ = true;
    // A paragraph's style starts empty rather than inheriting from any element around it.
    const Style style = styled(p, Style{});
    inline_(p, style, depth + 1);
    text_.append(u'\n', {});
    if (text_.length() > maxOdtTextLength) throw OdtError("text too long");
    lastWasSpace_ = true;
  }

  // Each run of SPACE, TAB, CR or LF becomes one space, or none while lastWasSpace_ is set, so a
  // run spread over several text nodes still gives one space. Hidden text changes neither the text
  // nor lastWasSpace_.
  void characters(const QString& text, const Style& style) {
    if (style.hidden) return;
    QString collapsed;
    collapsed.reserve(text.size());
    for (const QChar c : text) {
      if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
        if (!lastWasSpace_) collapsed.append(u' ');
        lastWasSpace_ = true;
      } else {
        collapsed.append(c);
        lastWasSpace_ = false;
      }
    }
    text_.append(collapsed, style.attributes);
  }

  // Characters from text:s, text:tab and text:line-break are kept as they are, and white space
  // right after them is dropped.
  void literal(const QString& text, const Style& style) {
    if (style.hidden) return;
    text_.append(text, style.attributes);
    lastWasSpace_ = true;
  }

  void inline_(const xmlNode* parent, const Style& style, int depth) {
    checkDepth(depth);
    for (const xmlNode* node = parent->children; node; node = node->next) {
      if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        characters(textFromUtf8(reinterpret_cast<const char*>(node->content)), style);
        continue;
      }
      if (!isElement(node)) continue;
      const std::string_view name = xml::localName(node);
      if (name == "s") {
        literal(QString(repeatCount(node, "text:c", maxSpaces), QChar(u' ')), style);
      } else if (name == "tab") {
        literal(QStringLiteral("\t"), style);
      } else if (name == "line-break") {
        literal(QString(QChar(0x2028)), style);
      } else if (name == "note" || name == "annotation" || name == "annotation-end" || name == "soft-page-break" ||
                 name == "tracked-changes" || name == "change" || name == "change-start" || name == "change-end" ||
                 name.starts_with("bookmark") || name.starts_with("reference-mark") || name == "number" ||
                 name == "ruby-text") {
        // Skipped with everything inside them, so these elements add no text.
        continue;
      } else if (name == "a") {
        Style linked = styled(node, style);
        // The link replaces any link set by an outer element; an a without xlink:href sets an
        // empty link.
        linked.attributes.link = QString::fromStdString(xml::attribute(node, "xlink:href").value_or(""));
        inline_(node, linked, depth + 1);
      } else if (name == "frame") {
        frame(node, style, depth + 1);
      } else {
        inline_(node, styled(node, style), depth + 1);
      }
    }
  }

  // A frame holding a text box gives its paragraphs; one holding an image or an object
  // gives one attachment.
  void frame(const xmlNode* frame, const Style& style, int depth) {
    checkDepth(depth);
    if (const xmlNode* box = xml::firstChildElement(frame, "text-box")) {
      blocks(box, depth + 1);
      // The box's last paragraph leaves lastWasSpace_ set; clearing it lets a space that follows
      // the frame in the surrounding paragraph show.
      lastWasSpace_ = false;
      return;
    }
    const bool object = xml::firstChildElement(frame, "image") || xml::firstChildElement(frame, "object") ||
                        xml::firstChildElement(frame, "object-ole");
    if (object && !style.hidden) {
      RichTextAttributes attributes = style.attributes;
      attributes.attachment = true;
      // U+FFFC marks the object; a hidden frame, or one with neither a text box nor an image or
      // object, adds nothing.
      text_.append(u'\uFFFC', attributes);
      lastWasSpace_ = false;
    }
  }

  std::map<std::string, Style> styles_;
  RichText text_;
  // Starts set so white space before the first text is dropped.
  bool lastWasSpace_ = true;
};

}  // namespace

RichText readOdt(const ZipArchive& archive) {
  const std::optional<ZipArchive::Entry> entry = archive.entryNamed("content.xml");
  if (!entry) throw OdtError("no content.xml");
  // The declared uncompressed size is checked before the entry is inflated.
  if (!fitsXmlPartBudget(entry->uncompressedSize)) throw AnalysisError::tooLarge();
  const std::optional<std::vector<std::uint8_t>> content = archive.entryData(*entry);
  const std::string_view bytes(reinterpret_cast<const char*>(content->data()), content->size());
  XmlRefusal refusal = XmlRefusal::notWellFormed;
  // White space is kept because the reader collapses it itself by the ODF rules.
  std::optional<XmlDocument> document = XmlDocument::parse(bytes, XmlParseMode::keepWhitespace, &refusal);
  // refusal is only read when parsing fails; pastLimit counts as too large rather than malformed.
  if (!document && refusal == XmlRefusal::pastLimit) throw AnalysisError::tooLarge();
  if (!document) throw OdtError("content.xml is not well-formed");
  // Automatic styles are collected from the whole tree first, then the body is read with them.
  return Reader(automaticStyles(document->root())).read(document->root());
}

}  // namespace velquin

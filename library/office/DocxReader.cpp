// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/DocxReader.h"

#include "library/office/FieldInstruction.h"
#include "library/office/OfficePackage.h"
#include "library/documents/AnalysisError.h"
#include "library/office/XmlBudget.h"
#include "library/office/XmlDocument.h"
#include "library/office/XmlNode.h"
#include "library/office/Utf8Text.h"

#include <algorithm>
#include <map>
#include <vector>

namespace velquin {

namespace {

constexpr int maxNesting = 512;

// A toggle with no w:val counts as on; only these four words turn it off. For example, <w:b/>
// gives bold, and <w:b w:val="0"/> clears it. "none" also covers <w:u w:val="none"/>.
bool isOff(const std::optional<std::string>& value) {
  return value && (*value == "0" || *value == "false" || *value == "off" || *value == "none");
}

bool isElement(const xmlNode* node) { return node->type == XML_ELEMENT_NODE; }

// The text of an element whose content is character data only (w:t, w:instrText).
QString textOf(const xmlNode* node) {
  QString text;
  for (const xmlNode* child = node->children; child; child = child->next) {
    if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content) {
      text += textFromUtf8(reinterpret_cast<const char*>(child->content));
    }
  }
  return text;
}

// Maps each relationship Id of `part` to its raw Target. A missing or malformed rels part gives an
// empty map, not an error, so hyperlinks then get no link. With duplicate Ids the first one wins,
// because emplace never overwrites.
std::map<std::string, std::string> relationshipTargets(const ZipArchive& archive, const std::string& part) {
  std::map<std::string, std::string> targets;
  const std::optional<std::string> rels = packagePart(archive, OfficePackage::relsPath(part));
  if (!rels) return targets;
  std::optional<XmlDocument> document = XmlDocument::parse(*rels, XmlParseMode::dropBlankText);
  if (!document) return targets;
  for (const xmlNode* relationship : xml::childElements(document->root(), "Relationship")) {
    const std::optional<std::string> id = xml::attribute(relationship, "Id");
    const std::optional<std::string> target = xml::attribute(relationship, "Target");
    if (id && target) targets.emplace(*id, *target);
  }
  return targets;
}

// The first Relationship whose Type ends in "/officeDocument" wins. Its Target is resolved against
// an empty base, the package root. A missing or malformed "_rels/.rels", or no such relationship,
// throws DocxError.
std::string mainPartName(const ZipArchive& archive) {
  const std::optional<std::string> rels = packagePart(archive, "_rels/.rels");
  if (!rels) throw DocxError("no package relationships");
  std::optional<XmlDocument> document = XmlDocument::parse(*rels, XmlParseMode::dropBlankText);
  if (!document) throw DocxError("package relationships are not well-formed");
  for (const xmlNode* relationship : xml::childElements(document->root(), "Relationship")) {
    const std::string type = xml::attribute(relationship, "Type").value_or("");
    const std::optional<std::string> target = xml::attribute(relationship, "Target");
    if (target && type.size() >= 15 && type.ends_with("/officeDocument")) {
      return OfficePackage::resolveTarget(*target, "");
    }
  }
  throw DocxError("no officeDocument relationship");
}

class Reader {
 public:
  // read moves text_ out, so one Reader serves one call.
  explicit Reader(std::map<std::string, std::string> links) : links_(std::move(links)) {}

  // The root must be a "document" element with a "body" child. The reservation is capped at 1 <<
  // 28 UTF-16 units, whatever the hint.
  RichText read(const xmlNode* root, std::size_t sizeHint) {
    const xmlNode* body = xml::firstChildElement(root, "body");
    if (xml::localName(root) != "document" || !body) throw DocxError("no document body");
    text_.reserve(static_cast<qsizetype>(std::min<std::size_t>(sizeHint, 1u << 28)));
    blocks(body, 0);
    // When the last paragraph's mark was deleted, nothing closed it with "\n"; this closes the
    // text so it always ends in "\n" when it is not empty.
    if (text_.length() > 0 && !text_.text().endsWith(QChar(u'\n'))) text_.append(u'\n', {});
    return std::move(text_);
  }

 private:
  static void checkDepth(int depth) {
    if (depth > maxNesting) throw DocxError("elements nested too deeply");
  }

  // One branch of mc:AlternateContent: the first mc:Choice, else the mc:Fallback.
  static const xmlNode* chosenBranch(const xmlNode* alternate) {
    if (const xmlNode* choice = xml::firstChildElement(alternate, "Choice")) return choice;
    return xml::firstChildElement(alternate, "Fallback");
  }

  // Block elements not named here (sectPr, w:del, w:moveFrom and the like) are skipped whole, so
  // deleted or moved-away blocks never reach the text. Each element level adds one to depth, and
  // checkDepth bounds the recursion.
  void blocks(const xmlNode* parent, int depth) {
    checkDepth(depth);
    for (const xmlNode* node = parent->children; node; node = node->next) {
      if (!isElement(node)) continue;
      const std::string_view name = xml::localName(node);
      if (name == "p") {
        paragraph(node, depth + 1);
      } else if (name == "tbl") {
        table(node, depth + 1);
      } else if (name == "sdt") {
        if (const xmlNode* content = xml::firstChildElement(node, "sdtContent")) blocks(content, depth + 1);
      } else if (name == "AlternateContent") {
        if (const xmlNode* branch = chosenBranch(node)) blocks(branch, depth + 1);
      } else if (name == "customXml" || name == "ins" || name == "moveTo" || name == "txbxContent") {
        blocks(node, depth + 1);
      }
    }
  }

  // Calls visit for each element named `name` under parent, looking through the
  // content controls and custom XML that may wrap table rows and cells.
  template <typename Visit>
  void wrapped(const xmlNode* parent, std::string_view name, int depth, const Visit& visit) {
    checkDepth(depth);
    for (const xmlNode* node = parent->children; node; node = node->next) {
      if (!isElement(node)) continue;
      const std::string_view local = xml::localName(node);
      if (local == name) {
        visit(node);
      } else if (local == "sdt" || local == "sdtContent" || local == "customXml") {
        wrapped(node, name, depth + 1, visit);
      }
    }
  }

  // Each cell's paragraphs end in "\n". endCell turns the cell's last "\n" into "\t", and after
  // the row the last "\t" becomes "\n". Cells "a" and "b" give "a\n" → "a\t", then "b\n" → "b\t",
  // so the row is "a\tb\n". A row with no w:tc adds nothing.
  void table(const xmlNode* tbl, int depth) {
    wrapped(tbl, "tr", depth, [&](const xmlNode* row) {
      bool anyCell = false;
      wrapped(row, "tc", depth + 1, [&](const xmlNode* cell) {
        blocks(cell, depth + 2);
        endCell();
        anyCell = true;
      });
      if (anyCell) replaceLast(u'\t', u'\n');
    });
  }

  // When the text does not end in "\n" (for instance a cell whose only paragraph mark is deleted),
  // a "\t" is appended instead, so the cell still has its separator.
  void endCell() {
    if (!replaceLast(u'\n', u'\t')) text_.append(u'\t', {});
  }

  // Only the final character is examined or changed; the result tells the caller whether the swap
  // happened.
  bool replaceLast(char16_t from, char16_t to) {
    if (text_.length() == 0 || text_.text().back() != QChar(from)) return false;
    text_.replaceLastCharacter(to);
    return true;
  }

  // A paragraph mark marked deleted or moved away (w:pPr/w:rPr holding w:del or w:moveFrom)
  // appends no "\n". The paragraph's text then runs on into the next one.
  void paragraph(const xmlNode* p, int depth) {
    bool markDeleted = false;
    if (const xmlNode* properties = xml::firstChildElement(p, "pPr")) {
      if (const xmlNode* mark = xml::firstChildElement(properties, "rPr")) {
        markDeleted = xml::firstChildElement(mark, "del") || xml::firstChildElement(mark, "moveFrom");
      }
    }
    // Runs start from default attributes, and inline_ skips pPr, so the paragraph mark's own rPr
    // never formats the runs.
    inline_(p, RichTextAttributes{}, depth + 1);
    if (!markDeleted) text_.append(u'\n', {});
  }

  // Paragraph content: runs and the elements that wrap runs.
  void inline_(const xmlNode* parent, const RichTextAttributes& inherited, int depth) {
    checkDepth(depth);
    for (const xmlNode* node = parent->children; node; node = node->next) {
      if (!isElement(node)) continue;
      const std::string_view name = xml::localName(node);
      if (name == "r") {
        run(node, inherited, depth + 1);
      } else if (name == "hyperlink") {
        // An r:id resolves through links_. An id missing from the map leaves the inherited link,
        // and w:anchor is read only when there is no relationship attribute. The anchor becomes
        // "#name".
        RichTextAttributes linked = inherited;
        if (const std::optional<std::string> id = xml::relationshipAttribute(node)) {
          const auto found = links_.find(*id);
          if (found != links_.end()) linked.link = QString::fromStdString(found->second);
        } else if (const std::optional<std::string> anchor = xml::attribute(node, "w:anchor")) {
          linked.link = QStringLiteral("#") + QString::fromStdString(*anchor);
        }
        if (const std::optional<std::string> tooltip = xml::attribute(node, "w:tooltip")) {
          linked.tooltip = QString::fromStdString(*tooltip);
        }
        inline_(node, linked, depth + 1);
      } else if (name == "fldSimple") {
        RichTextAttributes field = inherited;
        // Only a HYPERLINK instruction sets a link; any other w:instr keeps the inherited
        // attributes for the field's content.
        const QString target = hyperlinkTarget(QString::fromStdString(xml::attribute(node, "w:instr").value_or("")));
        if (!target.isEmpty()) field.link = target;
        inline_(node, field, depth + 1);
      } else if (name == "sdt") {
        if (const xmlNode* content = xml::firstChildElement(node, "sdtContent")) inline_(content, inherited, depth + 1);
      } else if (name == "AlternateContent") {
        if (const xmlNode* branch = chosenBranch(node)) inline_(branch, inherited, depth + 1);
      } else if (name == "del" || name == "moveFrom" || name == "pPr" || name == "rPr" ||
                 name.starts_with("bookmark") || name.starts_with("comment") || name.starts_with("perm") ||
                 name.starts_with("proof")) {
        continue;
      } else {
        inline_(node, inherited, depth + 1);
      }
    }
  }

  // Works on a copy of the inherited attributes. A later child of the same name overrides an
  // earlier one. Only b, i, u, sz and vanish read w:val; vanish reports back through `hidden`
  // instead of the attributes.
  static RichTextAttributes runAttributes(const xmlNode* properties, RichTextAttributes a, bool& hidden) {
    for (const xmlNode* node = properties->children; node; node = node->next) {
      if (!isElement(node)) continue;
      const std::string_view name = xml::localName(node);
      const bool toggle = name == "b" || name == "i" || name == "u" || name == "sz" || name == "vanish";
      const std::optional<std::string> value = toggle ? xml::attribute(node, "w:val") : std::nullopt;
      if (name == "b") {
        a.bold = !isOff(value);
      } else if (name == "i") {
        a.italic = !isOff(value);
      } else if (name == "u") {
        a.underline = !isOff(value);
      } else if (name == "sz") {
        // w:sz is in half-points, so "24" gives 12 points. A missing, unparsable, non-positive or
        // too-large value gives 0.
        const double halfPoints = value ? QString::fromStdString(*value).toDouble() : 0;
        a.fontSize = halfPoints > 0 && halfPoints < 100000 ? halfPoints / 2 : 0;
      } else if (name == "rFonts") {
        // Only the w:ascii font slot is read.
        if (const std::optional<std::string> ascii = xml::attribute(node, "w:ascii")) {
          a.fontFamily = QString::fromStdString(*ascii);
        }
      } else if (name == "vanish") {
        hidden = !isOff(value);
      }
    }
    return a;
  }

  void run(const xmlNode* r, const RichTextAttributes& inherited, int depth) {
    checkDepth(depth);
    bool hidden = false;
    RichTextAttributes a = inherited;
    if (const xmlNode* properties = xml::firstChildElement(r, "rPr")) a = runAttributes(properties, a, hidden);
    runContent(r, a, hidden, depth + 1);
  }

  // Field markers and instruction text are handled before the hidden check, so hidden runs still
  // keep the field stack balanced. Only after them are hidden runs and instruction-phase content
  // dropped.
  void runContent(const xmlNode* parent, const RichTextAttributes& a, bool hidden, int depth) {
    checkDepth(depth);
    for (const xmlNode* node = parent->children; node; node = node->next) {
      if (!isElement(node)) continue;
      const std::string_view name = xml::localName(node);
      if (name == "fldChar") {
        const std::string type = xml::attribute(node, "w:fldCharType").value_or("");
        if (type == "begin") {
          // begin refuses once FieldStack holds maxDepth open fields, and that ends the whole
          // read.
          if (!fields_.begin()) throw DocxError("fields nested too deeply");
        } else if (type == "separate") {
          fields_.separate();
        } else if (type == "end") {
          fields_.end();
        }
        continue;
      }
      if (name == "AlternateContent") {
        if (const xmlNode* branch = chosenBranch(node)) runContent(branch, a, hidden, depth + 1);
        continue;
      }
      if (name == "instrText") {
        fields_.addInstruction(textOf(node));
        continue;
      }
      if (hidden || fields_.inInstruction()) continue;
      if (name == "t") {
        // Inside the result of a HYPERLINK field, the field's target replaces any link inherited
        // from w:hyperlink.
        const QString link = fields_.link();
        if (link.isEmpty()) {
          text_.append(textOf(node), a);
        } else {
          RichTextAttributes linked = a;
          linked.link = link;
          text_.append(textOf(node), linked);
        }
      } else if (name == "tab" || name == "ptab") {
        text_.append(u'\t', a);
      } else if (name == "br" || name == "cr") {
        text_.append(u'\u2028', a);
      } else if (name == "noBreakHyphen") {
        text_.append(u'\u2011', a);
      } else if (name == "softHyphen") {
        text_.append(u'\u00AD', a);
      } else if (name == "sym") {
        bool ok = false;
        // w:char is hex, so "0041" gives 0x41. The code is appended as a single UTF-16 unit. Zero,
        // unparsable and above-0xFFFF values are dropped.
        const unsigned code = QString::fromStdString(xml::attribute(node, "w:char").value_or("")).toUInt(&ok, 16);
        if (ok && code > 0 && code <= 0xFFFF) text_.append(static_cast<char16_t>(code), a);
      } else if (name == "drawing" || name == "pict" || name == "object") {
        drawing(node, a, depth + 1);
      }
    }
  }

  // Text boxes inside a drawing are read as paragraphs; anything else is one object.
  void drawing(const xmlNode* node, const RichTextAttributes& a, int depth) {
    std::vector<const xmlNode*> boxes;
    findTextBoxes(node, boxes, depth);
    if (boxes.empty()) {
      RichTextAttributes attachment = a;
      attachment.attachment = true;
      text_.append(u'\uFFFC', attachment);
      return;
    }
    for (const xmlNode* box : boxes) blocks(box, depth + 1);
  }

  // Collects boxes depth-first in document order, without descending into a found w:txbxContent;
  // blocks reads any nested box itself. Of mc:AlternateContent only the chosen branch is searched,
  // so a box in both Choice and Fallback is read once.
  void findTextBoxes(const xmlNode* parent, std::vector<const xmlNode*>& boxes, int depth) {
    checkDepth(depth);
    for (const xmlNode* node = parent->children; node; node = node->next) {
      if (!isElement(node)) continue;
      const std::string_view name = xml::localName(node);
      if (name == "txbxContent") {
        boxes.push_back(node);
      } else if (name == "AlternateContent") {
        if (const xmlNode* branch = chosenBranch(node)) findTextBoxes(branch, boxes, depth + 1);
      } else {
        findTextBoxes(node, boxes, depth + 1);
      }
    }
  }

  std::map<std::string, std::string> links_;
  // Open complex fields; they persist across runs and paragraphs because begin, separate and end
  // may sit in different runs.
  FieldStack fields_;
  RichText text_;
};

}  // namespace

// The first entry whose name matches is used. Its uncompressed size is checked against the XML
// part budget before it is inflated, and AnalysisError::tooLarge is thrown when it does not fit.
std::optional<std::string> packagePart(const ZipArchive& archive, std::string_view name) {
  for (const ZipArchive::Entry& entry : archive.entries()) {
    if (!samePartName(entry.name, name)) continue;
    if (!fitsXmlPartBudget(entry.uncompressedSize)) throw AnalysisError::tooLarge();
    const std::vector<std::uint8_t> data = archive.entryData(entry);
    return std::string(data.begin(), data.end());
  }
  return std::nullopt;
}

RichText readDocx(const ZipArchive& archive) {
  const std::string main = mainPartName(archive);
  const std::optional<std::string> bytes = packagePart(archive, main);
  if (!bytes) throw DocxError("main document part missing");
  // keepWhitespace keeps the spaces inside w:t. The refusal kind separates a parser limit, which
  // is reported as too large, from malformed XML.
  XmlRefusal refusal = XmlRefusal::notWellFormed;
  std::optional<XmlDocument> document = XmlDocument::parse(*bytes, XmlParseMode::keepWhitespace, &refusal);
  if (!document && refusal == XmlRefusal::pastLimit) throw AnalysisError::tooLarge();
  if (!document) throw DocxError("main document part is not well-formed");
  std::map<std::string, std::string> links;
  for (auto& [id, target] : relationshipTargets(archive, main)) links.emplace(id, target);
  // The size hint is a quarter of the part's bytes, so a 4,000,000-byte part reserves 1,000,000
  // UTF-16 units.
  return Reader(std::move(links)).read(document->root(), bytes->size() / 4);
}

}  // namespace velquin

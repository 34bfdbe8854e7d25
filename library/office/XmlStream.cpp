// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/XmlStream.h"

#include <libxml/xmlreader.h>

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "library/documents/AnalysisError.h"
#include "library/office/XmlBudget.h"
#include "library/office/XmlDocument.h"

namespace velquin {

namespace {

struct FreeReader {
  void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

struct FreeBuffer {
  void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};

struct FreeNode {
  void operator()(xmlNode* node) const { xmlFreeNode(node); }
};

// Null values from the reader read as an empty view.
std::string_view text(const xmlChar* value) {
  return value == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(value));
}

// '\r' is always escaped because XML line-end handling would turn a raw one into '\n'. Inside
// attribute values, quotes, newlines and tabs are escaped too, since attribute normalization would
// otherwise turn those whitespace characters into spaces on the next read.
void appendEscaped(std::string& out, std::string_view value, bool attribute) {
  for (const char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r': out += "&#13;"; break;
      case '"': out += attribute ? "&quot;" : "\""; break;
      case '\n': out += attribute ? "&#10;" : "\n"; break;
      case '\t': out += attribute ? "&#9;" : "\t"; break;
      default: out.push_back(c);
    }
  }
}

// Holds the state of one walk: the reader, the optional output, a scratch document that owns built
// elements, the shared namespace declarations and the stream-wide node count.
class Walk {
 public:
  // The error handler receives this object's address, which is why copying is deleted and the Walk
  // must stay where it is built.
  Walk(xmlTextReader* reader, std::string* output, const StopCheck& stop)
      : reader_(reader), output_(output), scratch_(xmlNewDoc(nullptr)), stops_(stop) {
    if (!scratch_) throw AnalysisError::unreadable();
    xmlTextReaderSetStructuredErrorHandler(reader_, noteError, this);
  }
  ~Walk() {
    // These declarations hang off no element, so freeing an element never frees them. They are
    // released here, once for the whole walk.
    for (auto& [key, ns] : namespaces_) xmlFreeNs(ns);
  }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  // Reads the next node; false at the end. Throws past the budget or on bad XML.
  bool next() {
    // Counts this read toward the stop check before anything else, so the check also runs while a
    // picked element is being built.
    stops_.step();
    const int status = xmlTextReaderRead(reader_);
    if (status < 0) {
      if (stoppedByLimit_) throw AnalysisError::tooLarge();
      throw AnalysisError::unreadable();
    }
    if (status == 0) return false;
    // Attributes count as nodes too. An element with three attributes adds four.
    nodes_ += 1 + xmlTextReaderAttributeCount(reader_);
    if (nodes_ > kMaxXmlStreamNodes) throw AnalysisError::tooLarge();
    const int type = xmlTextReaderNodeType(reader_);
    // Rejects DTD content and unexpanded entity references outright, instead of passing them
    // through.
    if (type == XML_READER_TYPE_DOCUMENT_TYPE || type == XML_READER_TYPE_ENTITY_REFERENCE) {
      throw AnalysisError::unreadable();
    }
    return true;
  }

  // The element at the reader with its subtree, built from the reader's events into
  // the scratch document; the reader ends on the element's last node.
  xmlNode* buildElement() {
    // Counts only this element's nodes, against the per-element limit. The stream-wide count in
    // next() keeps running alongside.
    std::int64_t built = 0;
    // Owned until it is whole, so a part that breaks off inside it frees what was built.
    std::unique_ptr<xmlNode, FreeNode> owned(newElementHere(built));
    xmlNode* const top = owned.get();
    if (xmlTextReaderIsEmptyElement(reader_) == 1) return owned.release();
    // `parent` is the innermost open element. The loop ends when the end tag of `top` sets it to
    // null. For <a><b/>x</a>, b stays empty and is not entered, x is added under a, and </a> ends
    // the build.
    xmlNode* parent = top;
    while (parent != nullptr) {
      // Running out of input before the element closes means the part is cut off.
      if (!next()) throw AnalysisError::unreadable();
      const std::string_view value = text(xmlTextReaderConstValue(reader_));
      xmlNode* child = nullptr;
      switch (xmlTextReaderNodeType(reader_)) {
        case XML_READER_TYPE_ELEMENT:
          child = newElementHere(built);
          xmlAddChild(parent, child);
          if (xmlTextReaderIsEmptyElement(reader_) != 1) parent = child;
          // newElementHere has already counted this element and its attributes, so `continue`
          // skips the count below.
          continue;
        case XML_READER_TYPE_END_ELEMENT:
          parent = parent == top ? nullptr : parent->parent;
          continue;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
          child = xmlNewDocTextLen(scratch_.get(), xml(value), static_cast<int>(value.size()));
          break;
        case XML_READER_TYPE_CDATA:
          child = xmlNewCDataBlock(scratch_.get(), xml(value), static_cast<int>(value.size()));
          break;
        case XML_READER_TYPE_COMMENT:
          child = xmlNewDocComment(scratch_.get(), xml(value));
          break;
        case XML_READER_TYPE_PROCESSING_INSTRUCTION:
          child = xmlNewDocPI(scratch_.get(), xmlTextReaderConstName(reader_), xml(value));
          break;
        default:
          // Node kinds not listed here are read but not copied into the element.
          break;
      }
      if (child != nullptr) {
        xmlAddChild(parent, child);
        count(built, 1);
      }
    }
    return owned.release();
  }

  void writeStartTag() {
    if (output_ == nullptr) return;
    *output_ += '<';
    *output_ += text(xmlTextReaderConstName(reader_));
    // This must be read before moving onto the attributes, because afterwards the reader answers
    // for the current attribute instead.
    const bool empty = xmlTextReaderIsEmptyElement(reader_) == 1;
    // The reader also lists namespace declarations as attributes, so xmlns bindings are written
    // back where the part had them.
    while (xmlTextReaderMoveToNextAttribute(reader_) == 1) {
      *output_ += ' ';
      *output_ += text(xmlTextReaderConstName(reader_));
      *output_ += "=\"";
      appendEscaped(*output_, text(xmlTextReaderConstValue(reader_)), true);
      *output_ += '"';
    }
    // Moving back to the element keeps later depth and type queries about the element rather than
    // its last attribute.
    xmlTextReaderMoveToElement(reader_);
    *output_ += empty ? "/>" : ">";
  }

  void writeNode(int type) {
    if (output_ == nullptr) return;
    const std::string_view value = text(xmlTextReaderConstValue(reader_));
    switch (type) {
      case XML_READER_TYPE_END_ELEMENT:
        *output_ += "</";
        *output_ += text(xmlTextReaderConstName(reader_));
        *output_ += '>';
        break;
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_WHITESPACE:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        appendEscaped(*output_, value, false);
        break;
      case XML_READER_TYPE_CDATA:
        *output_ += "<![CDATA[";
        *output_ += value;
        *output_ += "]]>";
        break;
      case XML_READER_TYPE_COMMENT:
        *output_ += "<!--";
        *output_ += value;
        *output_ += "-->";
        break;
      case XML_READER_TYPE_PROCESSING_INSTRUCTION:
        *output_ += "<?";
        *output_ += text(xmlTextReaderConstName(reader_));
        if (!value.empty()) {
          *output_ += ' ';
          *output_ += value;
        }
        *output_ += "?>";
        break;
      default:
        break;
    }
  }

  void report(int type, const XmlStream::EventVisitor& onEvent) {
    const std::string_view name = text(xmlTextReaderConstName(reader_));
    const std::string_view uri = text(xmlTextReaderConstNamespaceUri(reader_));
    switch (type) {
      case XML_READER_TYPE_ELEMENT: {
        onEvent({XmlEvent::Kind::start, name, uri, {}});
        const bool empty = xmlTextReaderIsEmptyElement(reader_) == 1;
        while (xmlTextReaderMoveToNextAttribute(reader_) == 1) {
          onEvent({XmlEvent::Kind::attribute, text(xmlTextReaderConstName(reader_)),
                   text(xmlTextReaderConstNamespaceUri(reader_)), text(xmlTextReaderConstValue(reader_))});
        }
        xmlTextReaderMoveToElement(reader_);
        // An empty element has no end node of its own, so its `end` event is sent right after its
        // attributes.
        if (empty) onEvent({XmlEvent::Kind::end, name, uri, {}});
        break;
      }
      case XML_READER_TYPE_END_ELEMENT:
        onEvent({XmlEvent::Kind::end, name, uri, {}});
        break;
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_WHITESPACE:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
      case XML_READER_TYPE_CDATA:
        onEvent({XmlEvent::Kind::text, name, uri, text(xmlTextReaderConstValue(reader_))});
        break;
      default:
        break;
    }
  }

  // Writes the built element out unless it is dropped, and frees it.
  void finishElement(xmlNode* element, bool keep) {
    if (output_ != nullptr && keep) {
      std::unique_ptr<xmlBuffer, FreeBuffer> buffer(xmlBufferCreate());
      // Level 0 and format 0 keep the dump free of added indentation or line breaks. On failure
      // the element is freed here, because the caller has already handed it over.
      if (!buffer || xmlNodeDump(buffer.get(), scratch_.get(), element, 0, 0) < 0) {
        xmlFreeNode(element);
        throw AnalysisError::unreadable();
      }
      output_->append(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                      static_cast<std::size_t>(xmlBufferLength(buffer.get())));
    }
    xmlFreeNode(element);
  }

 private:
  static const xmlChar* xml(std::string_view value) { return reinterpret_cast<const xmlChar*>(value.data()); }

  void count(std::int64_t& built, std::int64_t nodes) {
    built += nodes;
    // Exceeding the per-element limit aborts the walk as too large.
    if (built > kMaxXmlElementNodes) throw AnalysisError::tooLarge();
  }

  // libxml2 reports its own limits (a text node over 10 MB, a name too long) as
  // errors that end the read like bad XML does.
  static void noteError(void* walk, xmlError* error) {
    // Only memory and name-length errors are taken as libxml2's own limits. next() then reports
    // tooLarge instead of unreadable.
    if (error != nullptr && (error->code == XML_ERR_NO_MEMORY || error->code == XML_ERR_NAME_TOO_LONG)) {
      static_cast<Walk*>(walk)->stoppedByLimit_ = true;
    }
  }

  // The namespace (prefix, URI) as a shared declaration no element carries: the
  // element is written with its prefix, the declaration stays where the part has it.
  // The reader hands out prefixes and URIs from its dictionary, so each spelling has
  // one address for the whole walk and the addresses serve as the key; two addresses
  // of one spelling would only give two equal declarations.
  xmlNs* sharedNamespace(const xmlChar* prefix, const xmlChar* uri) {
    // An element or attribute without a namespace URI gets no namespace.
    if (uri == nullptr) return nullptr;
    const std::pair<const xmlChar*, const xmlChar*> key{prefix, uri};
    auto found = namespaces_.find(key);
    if (found != namespaces_.end()) return found->second;
    xmlNs* ns = xmlNewNs(nullptr, uri, prefix);
    if (ns == nullptr) throw AnalysisError::unreadable();
    namespaces_.emplace(key, ns);
    return ns;
  }

  xmlNode* newElementHere(std::int64_t& built) {
    // Each attribute weighs two nodes, its attribute node and its value text, and is counted
    // before anything is allocated.
    count(built, 1 + 2 * std::int64_t{xmlTextReaderAttributeCount(reader_)});
    xmlNode* element = xmlNewDocNode(scratch_.get(), sharedNamespace(xmlTextReaderConstPrefix(reader_),
                                                                     xmlTextReaderConstNamespaceUri(reader_)),
                                     xmlTextReaderConstLocalName(reader_), nullptr);
    if (element == nullptr) throw AnalysisError::unreadable();
    while (xmlTextReaderMoveToNextAttribute(reader_) == 1) {
      const xmlChar* value = xmlTextReaderConstValue(reader_);
      if (xmlTextReaderIsNamespaceDecl(reader_) == 1) {
        // The reader reports xmlns:w="…" with prefix "xmlns" and local name "w", and a default
        // xmlns="…" with no prefix. So the prefix being declared is the local name, or null for
        // the default namespace.
        const xmlChar* prefix = xmlTextReaderConstPrefix(reader_) == nullptr ? nullptr
                                                                             : xmlTextReaderConstLocalName(reader_);
        // The declaration is copied onto the element itself, so a picked element keeps the
        // bindings written on its own tag.
        xmlNewNs(element, value, prefix);
        continue;
      }
      const xmlChar* prefix = xmlTextReaderConstPrefix(reader_);
      // The "xml" prefix is bound by XML itself and owned by the document.
      xmlNs* ns = text(prefix) == "xml" ? xmlSearchNs(scratch_.get(), element, prefix)
                                        : sharedNamespace(prefix, xmlTextReaderConstNamespaceUri(reader_));
      xmlNewNsProp(element, ns, xmlTextReaderConstLocalName(reader_), value);
    }
    // Returns the reader to the element, so the empty-element test in buildElement refers to the
    // element.
    xmlTextReaderMoveToElement(reader_);
    return element;
  }

  struct FreeDoc {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
  };

  xmlTextReader* reader_;
  std::string* output_;
  std::unique_ptr<xmlDoc, FreeDoc> scratch_;
  std::map<std::pair<const xmlChar*, const xmlChar*>, xmlNs*> namespaces_;
  StopCounter stops_;
  std::int64_t nodes_ = 0;
  bool stoppedByLimit_ = false;
};

}  // namespace

void XmlStream::walk(std::string_view bytes, const Selector& select, const Visitor& visit, std::string* output,
                     const EventVisitor& onEvent, const StopCheck& stop) {
  initializeXmlParser();
  // Oversized parts are refused before the reader is created or anything is parsed.
  if (bytes.size() > static_cast<std::size_t>(kMaxXmlPartBytes)) throw AnalysisError::tooLarge();
  std::unique_ptr<xmlTextReader, FreeReader> reader(
      xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!reader) throw AnalysisError::unreadable();
  Walk walk(reader.get(), output, stop);
  // Replaces any earlier content of `output` with the declaration and line break.
  if (output != nullptr) *output = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  bool sawRoot = false;
  while (walk.next()) {
    const int type = xmlTextReaderNodeType(reader.get());
    const int depth = xmlTextReaderDepth(reader.get());
    // A non-empty start tag is not complete yet; its end node will be. So a root written as
    // unpicked markup gets its line break only after its end tag.
    bool complete = type != XML_READER_TYPE_ELEMENT || xmlTextReaderIsEmptyElement(reader.get()) == 1;
    if (type != XML_READER_TYPE_ELEMENT) {
      walk.writeNode(type);
      if (onEvent) walk.report(type, onEvent);
    } else if (sawRoot = true; !select(depth, text(xmlTextReaderConstLocalName(reader.get())))) {
      walk.writeStartTag();
      if (onEvent) walk.report(type, onEvent);
    } else {
      xmlNode* element = walk.buildElement();
      bool keep = true;
      try {
        keep = visit(element);
      } catch (...) {
        // The visitor's exception leaves the element unowned, so it is freed before the exception
        // is rethrown.
        xmlFreeNode(element);
        throw;
      }
      walk.finishElement(element, keep);
      // buildElement has read through the element's end, so the picked element is whole at this
      // point.
      complete = true;
    }
    // Nodes at the top of the document each end a line, as XmlDocument writes them.
    if (output != nullptr && depth == 0 && complete) *output += '\n';
  }
  // Input with no element at all, such as only comments, is not taken as a part.
  if (!sawRoot) throw AnalysisError::unreadable();
}

}  // namespace velquin

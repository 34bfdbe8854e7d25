// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/XmlDocument.h"

#include "library/office/XmlBudget.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>

namespace velquin {

namespace {

// Called by the parser as soon as a DOCTYPE's name and identifiers are read, before
// its internal subset: the parse stops there and the document is refused.
void refuseDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* parser = static_cast<xmlParserCtxt*>(context);
  parser->wellFormed = 0;
  xmlStopParser(parser);
}

// Counts the nodes the tree builder is about to create and stops the parse, as not
// well-formed, once they pass the tree budget.
struct TreeBudget {
  std::int64_t nodes = 0;
  startElementNsSAX2Func startElement = nullptr;
  charactersSAXFunc characters = nullptr;
  charactersSAXFunc cdata = nullptr;
};

// The budget of the parse running on this thread; parses never nest.
thread_local TreeBudget* currentBudget = nullptr;

bool spend(xmlParserCtxt* parser, std::int64_t nodes) {
  TreeBudget* budget = currentBudget;
  budget->nodes += nodes;
  if (budget->nodes <= kMaxXmlTreeNodes) return true;
  parser->wellFormed = 0;
  xmlStopParser(parser);
  return false;
}

void countedStartElement(void* context, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                         int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaulted,
                         const xmlChar** attributes) {
  auto* parser = static_cast<xmlParserCtxt*>(context);
  if (!spend(parser, 1 + 2 * std::int64_t{attributeCount})) return;
  currentBudget
      ->startElement(context, localname, prefix, uri, namespaceCount, namespaces, attributeCount, defaulted,
                     attributes);
}

void countedCharacters(void* context, const xmlChar* text, int length) {
  auto* parser = static_cast<xmlParserCtxt*>(context);
  if (spend(parser, 1)) currentBudget->characters(context, text, length);
}

void countedCdata(void* context, const xmlChar* text, int length) {
  auto* parser = static_cast<xmlParserCtxt*>(context);
  if (spend(parser, 1)) currentBudget->cdata(context, text, length);
}

struct FreeParser {
  void operator()(xmlParserCtxt* parser) const { xmlFreeParserCtxt(parser); }
};

struct FreeBuffer {
  void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};

// What the parse of isWellFormed() has seen of the elements. It builds no tree, so it
// keeps the tree builder's depth limit itself.
struct ElementsSeen {
  bool any = false;
  unsigned depth = 0;
};

void enterElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                  const xmlChar**) {
  auto* parser = static_cast<xmlParserCtxt*>(context);
  auto* seen = static_cast<ElementsSeen*>(parser->_private);
  seen->any = true;
  if (++seen->depth > xmlParserMaxDepth) {
    parser->wellFormed = 0;
    xmlStopParser(parser);
  }
}

void leaveElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  --static_cast<ElementsSeen*>(static_cast<xmlParserCtxt*>(context)->_private)->depth;
}

void ignoreError(void*, xmlError*) {}

// A push parser over `bytes`, which it is then fed in slices by parseSlices(): unlike
// a parse from memory, libxml2 never copies the whole part. The first bytes come with
// it, so their encoding is detected.
std::unique_ptr<xmlParserCtxt, FreeParser> pushParser(std::string_view bytes) {
  const int head = static_cast<int>(std::min<std::size_t>(bytes.size(), 4));
  return std::unique_ptr<xmlParserCtxt, FreeParser>(xmlCreatePushParserCtxt(nullptr, nullptr, bytes.data(), head, nullptr));
}

// Feeds `bytes` after their first four to the parser, one slice at a time, and returns
// the document its handlers built (null when they built none); the parser's
// `wellFormed` tells whether the whole part parsed.
xmlDoc* parseSlices(xmlParserCtxt* parser, std::string_view bytes, int options) {
  constexpr std::size_t kSlice = std::size_t{1} << 20;
  xmlCtxtUseOptions(parser, options);
  std::size_t at = std::min<std::size_t>(bytes.size(), 4);
  while (true) {
    const std::size_t size = std::min(kSlice, bytes.size() - at);
    const bool last = at + size == bytes.size();
    if (xmlParseChunk(parser, bytes.data() + at, static_cast<int>(size), last ? 1 : 0) != 0 || last) break;
    at += size;
  }
  xmlDoc* built = parser->myDoc;
  parser->myDoc = nullptr;
  return built;
}

// libxml2 stops at its own limits, a text node over 10 MB among them, with an error
// that leaves the document marked well-formed: the error number tells.
bool stoppedByLimit(const xmlParserCtxt* parser) {
  return parser->errNo == XML_ERR_NO_MEMORY || parser->errNo == XML_ERR_NAME_TOO_LONG;
}

bool hasDoctype(const xmlDoc* doc) {
  if (doc->intSubset != nullptr || doc->extSubset != nullptr) return true;
  for (const xmlNode* node = doc->children; node != nullptr; node = node->next) {
    if (node->type == XML_DTD_NODE) return true;
  }
  return false;
}

}  // namespace

void initializeXmlParser() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

std::optional<XmlDocument> XmlDocument::parse(std::string_view bytes, XmlParseMode mode, XmlRefusal* refusal) {
  initializeXmlParser();
  const auto refuse = [refusal](XmlRefusal why) {
    if (refusal != nullptr) *refusal = why;
    return std::nullopt;
  };
  if (bytes.size() > static_cast<std::size_t>(kMaxXmlPartBytes)) return refuse(XmlRefusal::pastLimit);
  std::unique_ptr<xmlParserCtxt, FreeParser> parser = pushParser(bytes);
  if (!parser || parser->sax == nullptr) return refuse(XmlRefusal::notWellFormed);
  parser->sax->internalSubset = refuseDoctype;
  parser->sax->serror = ignoreError;
  TreeBudget budget{0, parser->sax->startElementNs, parser->sax->characters, parser->sax->cdataBlock};
  if (budget.startElement == nullptr || budget.characters == nullptr || budget.cdata == nullptr) {
    return refuse(XmlRefusal::notWellFormed);
  }
  currentBudget = &budget;
  parser->sax->startElementNs = countedStartElement;
  parser->sax->characters = countedCharacters;
  parser->sax->ignorableWhitespace = countedCharacters;
  parser->sax->cdataBlock = countedCdata;
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  if (mode == XmlParseMode::dropBlankText) options |= XML_PARSE_NOBLANKS;
  xmlDoc* parsed = parseSlices(parser.get(), bytes, options);
  currentBudget = nullptr;
  std::optional<XmlDocument> document;
  if (parsed != nullptr) document.emplace(XmlDocument(parsed));
  if (budget.nodes > kMaxXmlTreeNodes || stoppedByLimit(parser.get())) return refuse(XmlRefusal::pastLimit);
  if (!document || !parser->wellFormed || hasDoctype(parsed) || xmlDocGetRootElement(parsed) == nullptr) {
    return refuse(XmlRefusal::notWellFormed);
  }
  return document;
}

bool XmlDocument::isWellFormed(std::string_view bytes) {
  initializeXmlParser();
  if (bytes.size() > static_cast<std::size_t>(kMaxXmlPartBytes)) return false;
  std::unique_ptr<xmlParserCtxt, FreeParser> parser = pushParser(bytes);
  if (!parser || parser->sax == nullptr) return false;
  ElementsSeen seen;
  *parser->sax = xmlSAXHandler{};
  parser->sax->initialized = XML_SAX2_MAGIC;
  parser->sax->internalSubset = refuseDoctype;
  parser->sax->startElementNs = enterElement;
  parser->sax->endElementNs = leaveElement;
  parser->sax->serror = ignoreError;
  parser->_private = &seen;
  xmlDoc* built = parseSlices(parser.get(), bytes, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (built != nullptr) xmlFreeDoc(built);
  return parser->wellFormed != 0 && seen.any;
}

xmlNode* XmlDocument::root() const { return xmlDocGetRootElement(doc_.get()); }

std::string XmlDocument::serialize() const {
  xmlDoc* doc = doc_.get();
  doc->standalone = 1;
  if (doc->encoding != nullptr) xmlFree(const_cast<xmlChar*>(doc->encoding));
  doc->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("UTF-8"));
  std::unique_ptr<xmlBuffer, FreeBuffer> buffer(xmlBufferCreate());
  if (!buffer) throw XmlError("cannot allocate the XML output buffer");
  xmlSaveCtxt* save = xmlSaveToBuffer(buffer.get(), "UTF-8", XML_SAVE_AS_XML);
  if (save == nullptr) throw XmlError("cannot start writing the XML document");
  const long written = xmlSaveDoc(save, doc);
  const int closed = xmlSaveClose(save);
  if (written < 0 || closed < 0) throw XmlError("cannot write the XML document");
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                     static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

}  // namespace velquin

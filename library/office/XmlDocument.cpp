// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <climits>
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

struct FreeParser {
  void operator()(xmlParserCtxt* parser) const { xmlFreeParserCtxt(parser); }
};

struct FreeBuffer {
  void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};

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

std::optional<XmlDocument> XmlDocument::parse(std::string_view bytes, XmlParseMode mode) {
  initializeXmlParser();
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  std::unique_ptr<xmlParserCtxt, FreeParser> parser(xmlNewParserCtxt());
  if (!parser || parser->sax == nullptr) return std::nullopt;
  parser->sax->internalSubset = refuseDoctype;
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  if (mode == XmlParseMode::dropBlankText) options |= XML_PARSE_NOBLANKS;
  xmlDoc* parsed = xmlCtxtReadMemory(parser.get(), bytes.data(), static_cast<int>(bytes.size()),
                                     nullptr, nullptr, options);
  if (parsed == nullptr) return std::nullopt;
  XmlDocument document(parsed);
  if (!parser->wellFormed || hasDoctype(parsed) || xmlDocGetRootElement(parsed) == nullptr) {
    return std::nullopt;
  }
  return document;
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/XmlNode.h"

#include <memory>

namespace velquin::xml {

namespace {

// The pointer is valid only while `text` lives and is unchanged.
const xmlChar* toXml(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

// A null pointer gives an empty view. Otherwise the view points into libxml2's memory and lives
// only as long as that memory.
std::string_view fromXml(const xmlChar* text) {
  return text == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(text));
}

// Builds "prefix:name" from the namespace prefix as the document declares it, or the bare name
// when the attribute has no prefixed namespace.
std::string qualifiedAttributeName(const xmlAttr* attr) {
  std::string name;
  if (attr->ns != nullptr && attr->ns->prefix != nullptr) {
    name.append(fromXml(attr->ns->prefix));
    name.push_back(':');
  }
  name.append(fromXml(attr->name));
  return name;
}

struct FreeXmlText {
  void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlText = std::unique_ptr<xmlChar, FreeXmlText>;

// xmlNodeGetContent returns a newly allocated copy; XmlText frees it after it is copied into the
// string.
std::string attributeValue(const xmlAttr* attr) {
  XmlText value(xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attr)));
  return std::string(fromXml(value.get()));
}

}  // namespace

std::string_view localName(const xmlNode* node) { return fromXml(node->name); }

std::string qualifiedName(const xmlNode* node) {
  std::string name;
  if (node->ns != nullptr && node->ns->prefix != nullptr) {
    name.append(fromXml(node->ns->prefix));
    name.push_back(':');
  }
  name.append(fromXml(node->name));
  return name;
}

// Matches the local name in any namespace, among direct children only.
std::vector<xmlNode*> childElements(const xmlNode* parent, std::string_view name) {
  std::vector<xmlNode*> found;
  for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE && localName(child) == name) found.push_back(child);
  }
  return found;
}

std::vector<xmlNode*> childElements(const xmlNode* parent) {
  std::vector<xmlNode*> found;
  for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) found.push_back(child);
  }
  return found;
}

// Null when no direct child has that local name.
xmlNode* firstChildElement(const xmlNode* parent, std::string_view name) {
  for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE && localName(child) == name) return child;
  }
  return nullptr;
}

// Matches by the prefix the document uses, so "r:id" finds the attribute only under prefix "r". An
// absent attribute gives nullopt; a present but empty one gives an empty string.
std::optional<std::string> attribute(const xmlNode* element, std::string_view qualified) {
  for (const xmlAttr* attr = element->properties; attr != nullptr; attr = attr->next) {
    if (qualifiedAttributeName(attr) == qualified) return attributeValue(attr);
  }
  return std::nullopt;
}

// Looks the attribute up by the relationships namespace first, whatever its prefix. It falls back
// to the literal "r:" name only when that lookup finds nothing.
std::optional<std::string> relationshipAttribute(const xmlNode* element, std::string_view localName) {
  const std::string local(localName);
  const std::string ns(relationshipsNamespace);
  if (const xmlAttr* attr = xmlHasNsProp(element, toXml(local), toXml(ns))) {
    return attributeValue(attr);
  }
  return attribute(element, "r:" + local);
}

// The text of all descendants, concatenated.
std::string stringValue(const xmlNode* node) {
  XmlText content(xmlNodeGetContent(node));
  return std::string(fromXml(content.get()));
}

void setAttribute(xmlNode* element, std::string_view qualified, std::string_view value) {
  // Every attribute with this qualified name is removed first, so one remains after the set.
  removeAttribute(element, qualified);
  const std::string name(qualified);
  const std::string text(value);
  xmlSetProp(element, toXml(name), toXml(text));
}

void removeAttribute(xmlNode* element, std::string_view qualified) {
  xmlAttr* attr = element->properties;
  while (attr != nullptr) {
    // The next link is read before the attribute is removed.
    xmlAttr* next = attr->next;
    if (qualifiedAttributeName(attr) == qualified) xmlRemoveProp(attr);
    attr = next;
  }
}

// Frees the node and its subtree; any pointer to them is invalid afterwards.
void detach(xmlNode* node) {
  xmlUnlinkNode(node);
  xmlFreeNode(node);
}

void removeChildren(xmlNode* parent) {
  xmlNode* child = parent->children;
  while (child != nullptr) {
    xmlNode* next = child->next;
    detach(child);
    child = next;
  }
}

// Replaces all children, elements included, with a single text node. The node is built from an
// explicit length, so `text` need not be null-terminated.
void setText(xmlNode* element, std::string_view text) {
  removeChildren(element);
  xmlAddChild(element, xmlNewDocTextLen(element->doc, reinterpret_cast<const xmlChar*>(text.data()),
                                        static_cast<int>(text.size())));
}

// The element takes the document and namespace of `context` but is not linked anywhere;
// appendChild or insertBefore places it in the tree.
xmlNode* newElement(xmlNode* context, std::string_view name, std::string_view text) {
  const std::string elementName(name);
  xmlNode* element = xmlNewDocNode(context->doc, context->ns, toXml(elementName), nullptr);
  if (!text.empty()) {
    const std::string content(text);
    xmlAddChild(element, xmlNewDocTextLen(context->doc, toXml(content), static_cast<int>(content.size())));
  }
  return element;
}

void appendChild(xmlNode* parent, xmlNode* child) { xmlAddChild(parent, child); }

void insertBefore(xmlNode* sibling, xmlNode* child) { xmlAddPrevSibling(sibling, child); }

}  // namespace velquin::xml

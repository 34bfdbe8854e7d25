// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and editing elements of an XmlDocument, with the matching rules every office
// part follows.
//
// Elements match by local name (the name without prefix), whatever their namespace.
// Attributes match by qualified name: "prefix:name" when the attribute is in a
// namespace, else its plain name, so "id" never matches "r:id" (libxml2's xmlGetProp
// would). relationshipId() reads the relationships-namespace "id" of ECMA-376 by
// namespace URI, falling back to the literal qualified name "r:id".
//
// Node pointers belong to their document; detach() frees the node it detaches.
// Texts are UTF-8 as libxml2 holds them.
#pragma once

#include <libxml/tree.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velquin::xml {

inline constexpr std::string_view relationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The element's local name; "" for a node without a name.
std::string_view localName(const xmlNode* node);

// "prefix:name" when the node has a namespace prefix, else its name.
std::string qualifiedName(const xmlNode* node);

// The element children of `parent`, in document order, whose local name is `name`.
std::vector<xmlNode*> childElements(const xmlNode* parent, std::string_view name);

// Every element child of `parent`, in document order.
std::vector<xmlNode*> childElements(const xmlNode* parent);

// The first element child whose local name is `name`, or null.
xmlNode* firstChildElement(const xmlNode* parent, std::string_view name);

// The value of the attribute whose qualified name is `qualified`, or nothing.
std::optional<std::string> attribute(const xmlNode* element, std::string_view qualified);

// The value of the attribute `localName` in the ECMA-376 relationships namespace, else
// of the attribute qualified "r:" + `localName`; nothing when neither is present.
std::optional<std::string> relationshipAttribute(const xmlNode* element,
                                                 std::string_view localName = "id");

// All descendant text of the node joined, in document order.
std::string stringValue(const xmlNode* node);

// Sets the attribute with this qualified name; "xml:space" lands in the XML namespace.
void setAttribute(xmlNode* element, std::string_view qualified, std::string_view value);

// Removes every attribute whose qualified name is `qualified`.
void removeAttribute(xmlNode* element, std::string_view qualified);

// Unlinks `node` from its parent and frees it with its subtree.
void detach(xmlNode* node);

// Frees every child of `parent`.
void removeChildren(xmlNode* parent);

// Makes `text` the only child of `element`.
void setText(xmlNode* element, std::string_view text);

// A new element with this name in the namespace of `context` (the default namespace
// when `context` has no prefix), holding `text` when it is not empty. The new element
// is not yet linked anywhere; pass it to appendChild or insertBefore.
xmlNode* newElement(xmlNode* context, std::string_view name, std::string_view text = {});

void appendChild(xmlNode* parent, xmlNode* child);

// Inserts `child` before `sibling`, which must be linked.
void insertBefore(xmlNode* sibling, xmlNode* child);

}  // namespace velquin::xml

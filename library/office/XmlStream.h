// SPDX-License-Identifier: GPL-3.0-or-later
// A forward-only read of one XML part (libxml2's xmlTextReader) under the stream
// budget of XmlBudget.h, optionally copying the part as it goes.
//
// walk() visits the part in document order. Each element the selector picks (given
// its depth, the root being 0, and its local name) is built with its whole subtree
// as a free-standing element and handed to the visitor, which may read and edit it.
// Only one picked element is alive at a time, so memory stays that of the part's
// bytes and one element. A picked element keeps the namespace prefixes it is written
// with, but the declarations of its ancestors are not copied into it.
//
// With an output, every node is written out as it is read: unpicked markup as the
// reader sees it, picked elements as the visitor left them, after the declaration
// `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>` and a line break (the
// form XmlDocument::serialize gives). Attribute values and texts are written with
// the escapes XML needs; character references become characters.
//
// With a stop (StopCheck.h), the walk asks it every kStopInterval nodes read, inside
// picked elements too, and ends with WorkStopped when it answers true.
//
// Parsing follows XmlDocument's rules: no network, no entity substitution, no DTD;
// a DOCTYPE or bytes that are not well-formed throw AnalysisError::unreadable; a part
// past the budget, or one that libxml2 stops at its own limits (a text node over
// 10 MB), throws AnalysisError::tooLarge.
#pragma once

#include <libxml/tree.h>

#include <functional>
#include <string>
#include <string_view>

#include "library/detection/StopCheck.h"

namespace velquin {

// One node the stream passes over without picking it. Elements come as `start`, then
// one `attribute` per attribute (namespace declarations included), and `end` once
// their content is over (at once for an empty element); `text` covers texts, CDATA
// and whitespace. Names are qualified; values are as the parser reads them.
struct XmlEvent {
  enum class Kind { start, attribute, end, text };
  Kind kind;
  std::string_view name;
  std::string_view namespaceUri;
  std::string_view value;
};

class XmlStream {
 public:
  using Selector = std::function<bool(int depth, std::string_view localName)>;
  // Returns false to leave the element out of the output.
  using Visitor = std::function<bool(xmlNode* element)>;

  using EventVisitor = std::function<void(const XmlEvent& event)>;

  // `bytes` must outlive the walk. `onEvent`, when given, sees every node not inside
  // a picked element.
  static void walk(std::string_view bytes, const Selector& select, const Visitor& visit,
                   std::string* output = nullptr, const EventVisitor& onEvent = {}, const StopCheck& stop = {});
};

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// An owned libxml2 document, parsed safely from untrusted bytes and written back in
// the one form every rewritten office part takes.
//
// Parsing never touches the network (XML_PARSE_NONET), never substitutes entities,
// never loads a DTD and never lifts libxml2's size and depth limits. A document that
// carries a DOCTYPE is refused as not well-formed (packages of the Open Packaging
// Conventions may not hold DTDs); the parser stops at the declaration, before any
// entity is read. A part past the tree budget of XmlBudget.h (its bytes, or the nodes
// the tree would hold) is refused like a part that is not well-formed, and the parse
// stops as soon as the budget is spent. Two modes: `dropBlankText` (libxml2's XML_PARSE_NOBLANKS) for parts
// that are only read, `keepWhitespace` for parts that are rewritten or whose
// whitespace-only texts matter.
//
// serialize() sets the standalone flag and writes UTF-8 without added formatting:
// the declaration `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>`, a line
// break, then the tree with empty elements in their self-closing form.
//
// initializeXmlParser() must run once on the main thread before worker threads parse;
// parse() also makes sure it ran, so single-threaded callers need not call it.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velquin {

enum class XmlParseMode {
  dropBlankText,   // whitespace-only text nodes between elements are dropped
  keepWhitespace,  // every text node is kept
};

// Raised only when libxml2 cannot write a document (out of memory, a tree larger
// than its buffer can hold).
class XmlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Initialises libxml2's global state exactly once per process; thread-safe.
void initializeXmlParser();

// Why parse() gave no document.
enum class XmlRefusal {
  notWellFormed,  // not well-formed, no root element, or a DOCTYPE
  pastLimit,      // a limit stopped the parse: the part's bytes, the tree budget, or
                  // one of libxml2's own (a text node over 10 MB, a name too long)
};

class XmlDocument {
 public:
  // The parsed document, or nothing when `bytes` are not well-formed XML, have no
  // root element, carry a DOCTYPE or exceed a limit; `refusal`, when given, then
  // says which. A parse that libxml2 breaks off is never taken for a whole one, even
  // where libxml2 leaves the document marked well-formed.
  static std::optional<XmlDocument> parse(std::string_view bytes, XmlParseMode mode,
                                          XmlRefusal* refusal = nullptr);

  // Whether parse() would take `bytes` but for the node budget: the parser runs with
  // no handler that builds anything, so a part of any size up to kMaxXmlPartBytes is
  // checked in time linear in its bytes and in memory independent of them.
  static bool isWellFormed(std::string_view bytes);

  XmlDocument(XmlDocument&&) noexcept = default;
  XmlDocument& operator=(XmlDocument&&) noexcept = default;

  // Never null for a parsed document.
  xmlNode* root() const;
  xmlDoc* get() const { return doc_.get(); }

  // UTF-8 bytes with the standalone declaration; throws XmlError.
  std::string serialize() const;

 private:
  struct Free {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
  };
  explicit XmlDocument(xmlDoc* doc) : doc_(doc) {}
  std::unique_ptr<xmlDoc, Free> doc_;
};

}  // namespace velquin

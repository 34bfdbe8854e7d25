// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/updates/UpdateFeed.h"

#include <QStringList>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

#include "app/updates/FeedConfiguration.h"

namespace velquin {
namespace {

using Document = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Every structural or item error throws this same message, so the caller cannot tell which check
// failed.
[[noreturn]] void malformed() { throw UpdateFeedError("The update feed is malformed."); }

QString attribute(xmlNode* node, const char* name) {
  // xmlGetProp returns a copy that must be released with xmlFree; a missing attribute yields an
  // empty string, which the checks in readItem refuse for every attribute but displayVersion and
  // notes.
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return {};
  QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

bool named(xmlNode* node, const char* name) {
  // Only element nodes match, so text and comment nodes between items are skipped.
  return node->type == XML_ELEMENT_NODE &&
         xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::optional<std::vector<unsigned long>> versionParts(const QString& version) {
  // The 64-character cap also bounds how many parts a version can have.
  if (version.isEmpty() || version.size() > 64) return std::nullopt;
  std::vector<unsigned long> parts;
  for (const QString& part : version.split(QLatin1Char('.'))) {
    bool ok = false;
    const unsigned long value = part.toULong(&ok);
    // The first-character digit test refuses parts that do not start with a digit, such as "+1";
    // an empty part, from "1..2" or a trailing dot, fails as well.
    if (!ok || part.isEmpty() || !part.front().isDigit()) return std::nullopt;
    parts.push_back(value);
  }
  return parts;
}

FeedItem readItem(xmlNode* node, const QUrl& feedUrl) {
  FeedItem item;
  item.version = attribute(node, "version");
  item.displayVersion = attribute(node, "displayVersion");
  // Without displayVersion, the user sees the version itself.
  if (item.displayVersion.isEmpty()) item.displayVersion = item.version;
  // A relative url such as "pkg.tar" resolves against the feed's own location.
  item.url = feedUrl.resolved(QUrl(attribute(node, "url")));
  bool lengthOk = false;
  item.length = attribute(node, "length").toLongLong(&lengthOk);
  // AbortOnBase64DecodingErrors turns any invalid base64 into a failed result instead of a partial
  // decode.
  const auto signature = QByteArray::fromBase64Encoding(
      attribute(node, "signature").toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  const QString notes = attribute(node, "notes");
  // StrictMode makes a malformed notes url invalid; its scheme is then empty, not https, so the
  // item is refused below.
  if (!notes.isEmpty()) item.notes = QUrl(notes, QUrl::StrictMode);
  if (!versionParts(item.version) || !isAllowedUpdateUrl(item.url) || !lengthOk ||
      item.length <= 0 || item.length > maxDownloadBytes || !signature ||
      signature.decoded.size() != 64 ||
      (!item.notes.isEmpty() && item.notes.scheme() != QLatin1String("https"))) {
    malformed();
  }
  item.signature = signature.decoded;
  return item;
}

}  // namespace

std::vector<FeedItem> parseUpdateFeed(const QByteArray& xml, const QUrl& feedUrl) {
  // The size limit is checked before libxml sees any byte.
  if (xml.size() > maxFeedBytes) throw UpdateFeedError("The update feed is larger than 1 MiB.");
  // XML_PARSE_NONET keeps libxml off the network; NOERROR and NOWARNING keep it from printing. The
  // unique_ptr frees the document on every exit, including a throw.
  Document document(xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                    &xmlFreeDoc);
  // Any document type declaration, internal or external, is refused.
  if (!document || document->intSubset || document->extSubset) malformed();
  xmlNode* root = xmlDocGetRootElement(document.get());
  if (!root || !named(root, "updates")) malformed();
  std::vector<FeedItem> items;
  // Only direct children of the root are read; item elements nested deeper are ignored.
  for (xmlNode* node = root->children; node; node = node->next) {
    if (!named(node, "item")) continue;
    // Checked before adding, so 200 items pass and the 201st throws.
    if (int(items.size()) == maxFeedItems) {
      throw UpdateFeedError("The update feed lists more than 200 updates.");
    }
    items.push_back(readItem(node, feedUrl));
  }
  return items;
}

std::optional<int> compareVersions(const QString& a, const QString& b) {
  auto left = versionParts(a);
  auto right = versionParts(b);
  if (!left || !right) return std::nullopt;
  // The shorter version is padded with zeros: "1.5" and "1.5.0" both become [1,5,0] and compare
  // equal, while [1,10] > [1,9] lexicographically.
  const std::size_t size = std::max(left->size(), right->size());
  left->resize(size, 0);
  right->resize(size, 0);
  if (*left == *right) return 0;
  return *left < *right ? -1 : 1;
}

std::optional<FeedItem> newestUpdate(const std::vector<FeedItem>& items, const QString& current) {
  std::optional<FeedItem> newest;
  for (const FeedItem& item : items) {
    // An unparseable comparison counts as equal and is skipped, so a `current` that is not a
    // dotted numeric version yields no update at all.
    if (compareVersions(item.version, current).value_or(0) <= 0) continue;
    // Only a strictly greater version replaces the pick, so among equal versions such as "1.5" and
    // "1.5.0" the first listed wins.
    if (!newest || compareVersions(item.version, newest->version).value_or(0) > 0) newest = item;
  }
  return newest;
}

}  // namespace velquin

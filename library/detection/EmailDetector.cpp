// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/EmailDetector.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "library/detection/ContextWords.h"
#include "library/detection/IcuRegex.h"
#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

// A locale code: two or three small letters, optionally "_" and two capitals.
bool isLocaleCode(std::u16string_view local) {
  const std::size_t underscore = local.find(u'_');
  const std::u16string_view language = local.substr(0, underscore);
  if (language.size() < 2 || language.size() > 3 ||
      !std::all_of(language.begin(), language.end(), [](char16_t unit) { return unit >= u'a' && unit <= u'z'; })) {
    return false;
  }
  if (underscore == std::u16string_view::npos) return true;
  const std::u16string_view region = local.substr(underscore + 1);
  return region.size() == 2 && std::all_of(region.begin(), region.end(), [](char16_t unit) {
           return unit >= u'A' && unit <= u'Z';
         });
}

constexpr int kMostFileEndings = 2;

// Whether `label` ends a file name ("pdf", "gz" ...) and is no top-level domain.
bool isFileEnding(std::u16string_view label) { return hasContextRole(label, kFileEnding); }

// A locale name in the shape of an address: a locale code, "@", a locale
// modifier and nothing after it but file endings and the compiled catalogue's
// "mo" ("sr@latin.mo"). An address at such a domain has a top-level label
// after the modifier ("ca@valencia.es", "it@euro.it").
bool isLocaleName(std::u16string_view local, std::u16string_view domain) {
  if (!isLocaleCode(local)) return false;
  const std::size_t firstDot = domain.find(u'.');
  if (!hasContextRole(domain.substr(0, firstDot), kLocaleModifier)) return false;
  if (firstDot == std::u16string_view::npos) return true;
  std::size_t labelStart = firstDot + 1;
  while (labelStart <= domain.size()) {
    const std::size_t dot = std::min(domain.find(u'.', labelStart), domain.size());
    const std::u16string_view label = domain.substr(labelStart, dot - labelStart);
    if (label != u"mo" && !isFileEnding(label)) return false;
    labelStart = dot + 1;
  }
  return true;
}

// Where the address inside a match ends: a match whose last labels are one or
// two file endings ("mario.rossi@example.com.pdf", "m.colombo@azienda.com.tar.gz")
// is an address followed by those endings when what stays before them still
// ends in a top-level label after the "@"; otherwise the whole match is a file
// name and there is no address (-1).
std::int64_t addressEnd(std::u16string_view match, std::size_t at, std::int64_t end) {
  std::size_t stop = match.size();
  for (int endings = 0; endings < kMostFileEndings; ++endings) {
    const std::size_t dot = match.rfind(u'.', stop - 1);
    if (dot == std::u16string_view::npos || dot < at || !isFileEnding(match.substr(dot + 1, stop - dot - 1))) break;
    stop = dot;
  }
  if (stop == match.size()) return end;
  const std::size_t previousDot = match.rfind(u'.', stop - 1);
  if (previousDot == std::u16string_view::npos || previousDot < at) return -1;
  const std::u16string_view topLevel = match.substr(previousDot + 1, stop - previousDot - 1);
  const bool letters = topLevel.size() >= 2 && std::all_of(topLevel.begin(), topLevel.end(), isAsciiLetter);
  if (!letters || isFileEnding(topLevel)) return -1;
  return end - static_cast<std::int64_t>(match.size() - stop);
}

// The query parameters by which mail archives and news readers select one
// message by its Message-ID, which has the shape of an address but names a
// message on a server ("?selm=df893da6.0207110613.75b2fe90@posting.google.com").
constexpr std::array<std::u16string_view, 7> kMessageIdParameters = {
    u"msgid", u"message-id", u"message_id", u"messageid", u"mid", u"selm", u"thread_name"};

// Whether the match at `start` is the value of a link's Message-ID parameter:
// "?" or "&", one of those names and "=" stand right before it.
bool isMessageIdParameterValue(std::u16string_view text, std::int64_t start) {
  if (start < 2 || text[static_cast<std::size_t>(start - 1)] != u'=') return false;
  std::int64_t nameStart = start - 1;
  while (nameStart > 0 && (isAsciiAlphanumeric(text[static_cast<std::size_t>(nameStart - 1)]) ||
                           text[static_cast<std::size_t>(nameStart - 1)] == u'_' ||
                           text[static_cast<std::size_t>(nameStart - 1)] == u'-')) {
    --nameStart;
  }
  if (nameStart == 0 || (text[static_cast<std::size_t>(nameStart - 1)] != u'?' &&
                         text[static_cast<std::size_t>(nameStart - 1)] != u'&')) {
    return false;
  }
  const std::u16string name = asciiLowered(
      text.substr(static_cast<std::size_t>(nameStart), static_cast<std::size_t>(start - 1 - nameStart)));
  return std::find(kMessageIdParameters.begin(), kMessageIdParameters.end(), name) != kMessageIdParameters.end();
}

}  // namespace

bool EmailDetector::isLocalPartUnit(char16_t unit) {
  return isAsciiAlphanumeric(unit) || unit == u'.' || unit == u'_' || unit == u'%' || unit == u'+' ||
         unit == u'-';
}

const icu::RegexPattern& EmailDetector::pattern() {
  static const std::unique_ptr<const icu::RegexPattern> compiled = [] {
    const std::u16string label = uR"([A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)";
    std::u16string source = uR"((?<![A-Za-z0-9._%+-])[A-Za-z0-9._%+-]+@)";
    source += label;
    source += uR"((?:\.)";
    source += label;
    source += uR"()*\.[A-Za-z]{2,}(?![A-Za-z0-9-]))";
    return compileRegex(source);
  }();
  return *compiled;
}

std::optional<Detection> EmailDetector::localPartIsValid(std::u16string_view text, std::int64_t start,
                                                         std::int64_t end) {
  const std::u16string_view match = text.substr(static_cast<std::size_t>(start),
                                                static_cast<std::size_t>(end - start));
  const std::size_t at = match.find(u'@');
  if (at == std::u16string_view::npos) return std::nullopt;
  const std::u16string_view local = match.substr(0, at);
  if (local.empty() || local.front() == u'.' || local.back() == u'.' ||
      local.find(u"..") != std::u16string_view::npos || isLocaleName(local, match.substr(at + 1)) ||
      isMessageIdParameterValue(text, start)) {
    return std::nullopt;
  }
  const std::int64_t addressStop = addressEnd(match, at, end);
  if (addressStop < 0) return std::nullopt;
  return detectionAt(DetectionCategory::email, text, start, addressStop);
}

std::vector<Detection> EmailDetector::detect(std::u16string_view text) const {
  std::vector<Detection> detections;
  RegexSearch search(pattern(), text);
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t from = 0;
  std::int64_t atSearch = 0;
  while (from <= size && !search.failed()) {
    if (mode_ == ScanMode::plain) {
      if (!search.find(from)) break;
    } else {
      // A match holds exactly one "@" and starts where the run of local-part
      // characters before it starts (the look-behind allows no other start).
      const std::size_t at = text.find(u'@', static_cast<std::size_t>(std::max(from, atSearch)));
      if (at == std::u16string_view::npos) break;
      atSearch = static_cast<std::int64_t>(at) + 1;
      std::int64_t start = static_cast<std::int64_t>(at);
      while (start > 0 && isLocalPartUnit(text[start - 1])) --start;
      if (start == static_cast<std::int64_t>(at) || start < from) continue;
      if (!search.matchAt(start, size)) continue;
    }
    if (std::optional<Detection> detection = localPartIsValid(text, search.start(), search.end())) {
      detections.push_back(std::move(*detection));
    }
    from = search.end();
  }
  return detections;
}

}  // namespace velquin

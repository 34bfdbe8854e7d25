// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/EmailDetector.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "library/detection/IcuRegex.h"
#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

// The modifiers of locale names ("sr@latin", "ca@valencia", "en@quot"), case-folded.
constexpr std::u16string_view kLocaleModifiers[] = {
    u"abegede", u"arab", u"boldquot", u"cyrillic", u"cyrl", u"deva", u"devanagari", u"euro", u"hans", u"hant",
    u"ijekavian", u"ijekavianlatin", u"iqtelif", u"latin", u"latn", u"quot", u"saaho", u"shaw", u"valencia",
};

// File-name endings that are no top-level domain, case-folded.
constexpr std::u16string_view kFileEndings[] = {
    u"bz2", u"cfg", u"conf", u"cpp", u"css", u"gif", u"gmo", u"gz", u"header", u"hpp", u"htm", u"html", u"ini",
    u"jpeg", u"jpg", u"json", u"log", u"pdf", u"png", u"po", u"pot", u"svg", u"tar", u"toml", u"txt", u"xml",
    u"xz", u"yaml", u"yml",
};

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

// A locale name or a file name in the shape of an address: "sr@Latn.po",
// "en@quot.header", "maintainer@example.org.html".
bool isLocaleOrFileName(std::u16string_view local, std::u16string_view domain) {
  const std::u16string lastLabel = asciiLowered(domain.substr(domain.rfind(u'.') + 1));
  if (isOneOf(kFileEndings, lastLabel)) return true;
  const std::u16string firstLabel = asciiLowered(domain.substr(0, domain.find(u'.')));
  return isLocaleCode(local) && isOneOf(kLocaleModifiers, firstLabel);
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
      local.find(u"..") != std::u16string_view::npos || isLocaleOrFileName(local, match.substr(at + 1))) {
    return std::nullopt;
  }
  return detectionAt(DetectionCategory::email, text, start, end);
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

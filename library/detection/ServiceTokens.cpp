// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/ServiceTokens.h"

#include <array>
#include <memory>
#include <string>

#include "library/detection/IcuRegex.h"

namespace velquin {
namespace {

enum class Body { alnum, alnumUnderscoreHyphen, alnumUnderscore, alnumHyphen, hex, lowerHex, upperAlnum, base64 };

bool inBody(Body body, char16_t unit) {
  const bool digit = unit >= u'0' && unit <= u'9';
  const bool lower = unit >= u'a' && unit <= u'z';
  const bool upper = unit >= u'A' && unit <= u'Z';
  switch (body) {
    case Body::alnum: return digit || lower || upper;
    case Body::alnumUnderscoreHyphen: return digit || lower || upper || unit == u'_' || unit == u'-';
    case Body::alnumUnderscore: return digit || lower || upper || unit == u'_';
    case Body::alnumHyphen: return digit || lower || upper || unit == u'-';
    case Body::hex: return digit || (unit >= u'a' && unit <= u'f') || (unit >= u'A' && unit <= u'F');
    case Body::lowerHex: return digit || (unit >= u'a' && unit <= u'f');
    case Body::upperAlnum: return digit || upper;
    case Body::base64:
      return digit || lower || upper || unit == u'_' || unit == u'-' || unit == u'+' || unit == u'/' || unit == u'=';
  }
  return false;
}

// The class of a body in the patterns' syntax.
std::u16string_view bodyClass(Body body) {
  switch (body) {
    case Body::alnum: return u"[A-Za-z0-9]";
    case Body::alnumUnderscoreHyphen: return u"[A-Za-z0-9_-]";
    case Body::alnumUnderscore: return u"[A-Za-z0-9_]";
    case Body::alnumHyphen: return u"[A-Za-z0-9-]";
    case Body::hex: return u"[A-Fa-f0-9]";
    case Body::lowerHex: return u"[a-f0-9]";
    case Body::upperAlnum: return u"[A-Z0-9]";
    case Body::base64: return u"[A-Za-z0-9_+/=-]";
  }
  return u"";
}

struct ServiceRule {
  std::array<std::u16string_view, 6> prefixes;
  Body body;
  int fewest;
};

constexpr std::array<ServiceRule, 17> kRules{{
    {{u"dckr_pat_", u"dckr_oat_"}, Body::alnumUnderscoreHyphen, 20},
    {{u"glpat-", u"glptt-", u"gldt-", u"glrt-", u"glcbt-", u"glsoat-"}, Body::alnumUnderscoreHyphen, 20},
    {{u"npm_"}, Body::alnum, 36},
    {{u"pypi-"}, Body::alnumUnderscoreHyphen, 50},
    {{u"hf_"}, Body::alnum, 30},
    {{u"shpat_", u"shpca_", u"shppa_", u"shpss_"}, Body::hex, 32},
    {{u"dop_v1_", u"doo_v1_", u"dor_v1_"}, Body::lowerHex, 64},
    {{u"whsec_"}, Body::alnum, 24},
    {{u"rubygems_"}, Body::lowerHex, 48},
    {{u"lin_api_"}, Body::alnum, 40},
    {{u"sntrys_", u"sntryu_"}, Body::base64, 40},
    {{u"PMAK-"}, Body::alnumHyphen, 50},
    {{u"AGE-SECRET-KEY-1"}, Body::upperAlnum, 50},
    {{u"GOCSPX-"}, Body::alnumUnderscoreHyphen, 24},
    {{u"NRAK-"}, Body::upperAlnum, 27},
    {{u"figd_"}, Body::alnumUnderscoreHyphen, 40},
    {{u"glsa_"}, Body::alnumUnderscore, 32},
}};

// What may not stand right before a prefix.
bool continuesWord(char16_t unit) { return inBody(Body::alnumUnderscoreHyphen, unit); }

std::u16string escaped(std::u16string_view prefix) {
  std::u16string out;
  for (char16_t unit : prefix) {
    if (unit == u'-' || unit == u'_' || (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') ||
        (unit >= u'a' && unit <= u'z')) {
      out.push_back(unit);
    } else {
      out.push_back(u'\\');
      out.push_back(unit);
    }
  }
  return out;
}

std::u16string patternSource(const ServiceRule& rule) {
  std::u16string source = u"(?<![A-Za-z0-9_-])(?:";
  bool first = true;
  for (std::u16string_view prefix : rule.prefixes) {
    if (prefix.empty()) continue;
    if (!first) source += u'|';
    source += escaped(prefix);
    first = false;
  }
  source += u')';
  source += bodyClass(rule.body);
  source += u'{';
  for (char digit : std::to_string(rule.fewest)) source.push_back(static_cast<char16_t>(digit));
  source += u",}";
  return source;
}

// Whether a prefix of some rule begins with these two units, one table lookup.
const std::array<std::array<bool, 128>, 128>& prefixOpenings() {
  static const auto table = [] {
    auto openings = std::make_unique<std::array<std::array<bool, 128>, 128>>();
    for (const ServiceRule& rule : kRules) {
      for (std::u16string_view prefix : rule.prefixes) {
        if (prefix.size() >= 2) (*openings)[prefix[0]][prefix[1]] = true;
      }
    }
    return openings;
  }();
  return *table;
}

// The end of the token of `rule` at `at`, or `at` when none begins there.
std::int64_t tokenEndAt(const ServiceRule& rule, std::u16string_view text, std::int64_t at) {
  const auto size = static_cast<std::int64_t>(text.size());
  for (std::u16string_view prefix : rule.prefixes) {
    if (prefix.empty() || text.substr(static_cast<std::size_t>(at), prefix.size()) != prefix) continue;
    const std::int64_t bodyStart = at + static_cast<std::int64_t>(prefix.size());
    std::int64_t end = bodyStart;
    while (end < size && inBody(rule.body, text[end])) ++end;
    if (end - bodyStart >= rule.fewest) return end;
  }
  return at;
}

void scanScreened(std::u16string_view text, std::vector<Utf16Range>& ranges) {
  const std::array<std::array<bool, 128>, 128>& openings = prefixOpenings();
  std::array<std::vector<Utf16Range>, kRules.size()> found;
  std::array<std::int64_t, kRules.size()> resume{};
  const auto size = static_cast<std::int64_t>(text.size());
  for (std::int64_t p = 0; p + 1 < size; ++p) {
    const char16_t first = text[p];
    const char16_t second = text[p + 1];
    if (first >= 128 || second >= 128 || !openings[first][second]) continue;
    if (p > 0 && continuesWord(text[p - 1])) continue;
    for (std::size_t r = 0; r < kRules.size(); ++r) {
      if (p < resume[r]) continue;
      const std::int64_t end = tokenEndAt(kRules[r], text, p);
      if (end > p) {
        found[r].push_back({p, end});
        resume[r] = end;
      }
    }
  }
  for (const std::vector<Utf16Range>& rule : found) ranges.insert(ranges.end(), rule.begin(), rule.end());
}

void scanPlain(std::u16string_view text, std::vector<Utf16Range>& ranges) {
  const auto size = static_cast<std::int64_t>(text.size());
  for (const icu::RegexPattern* pattern : serviceTokenPatterns()) {
    RegexSearch search(*pattern, text);
    std::int64_t from = 0;
    while (from <= size && search.find(from)) {
      ranges.push_back({search.start(), search.end()});
      from = search.end();
    }
  }
}

}  // namespace

const std::vector<const icu::RegexPattern*>& serviceTokenPatterns() {
  static const std::vector<std::unique_ptr<const icu::RegexPattern>> compiled = [] {
    std::vector<std::unique_ptr<const icu::RegexPattern>> built;
    for (const ServiceRule& rule : kRules) built.push_back(compileRegex(patternSource(rule)));
    return built;
  }();
  static const std::vector<const icu::RegexPattern*> view = [] {
    std::vector<const icu::RegexPattern*> pointers;
    for (const auto& pattern : compiled) pointers.push_back(pattern.get());
    return pointers;
  }();
  return view;
}

std::vector<Utf16Range> serviceTokens(std::u16string_view text, ScanMode mode) {
  std::vector<Utf16Range> ranges;
  if (mode == ScanMode::plain) {
    scanPlain(text, ranges);
  } else {
    scanScreened(text, ranges);
  }
  return ranges;
}

}  // namespace velquin

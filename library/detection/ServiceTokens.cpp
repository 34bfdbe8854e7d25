// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/ServiceTokens.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "library/detection/IcuRegex.h"
#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

// The character sets a token body may use, all ASCII; a unit outside ASCII is never in any of
// them.
enum class Body { alnum, alnumUnderscoreHyphen, alnumUnderscore, alnumHyphen, hex, lowerHex, upperAlnum, base64 };

// Tests one UTF-16 unit against a body set by code-point ranges. bodyClass() spells the same sets
// as regex classes, so the `screened` and `plain` modes agree only while the two switches match
// case for case.
constexpr bool inBody(Body body, char16_t unit) {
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
  // Each class ends in "-" where it holds one, so the hyphen is literal and not a range.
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

// Unused prefix slots stay empty and are skipped wherever prefixes are walked; `fewest` is the
// least number of body units a match needs.
struct ServiceRule {
  std::array<std::u16string_view, 6> prefixes;
  Body body;
  int fewest;
};

// The order of this table is the order of the output: all matches of rule 0 come first, then those
// of rule 1, and so on, in both modes.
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

// Built at compile time from the same set as the look-behind class "[A-Za-z0-9_-]" that
// patternSource() puts before every prefix.
constexpr std::array<bool, 128> kWordUnits = [] {
  std::array<bool, 128> table{};
  for (char16_t unit = 0; unit < 128; ++unit) table[unit] = inBody(Body::alnumUnderscoreHyphen, unit);
  return table;
}();

// What may not stand right before a prefix: an ASCII letter, digit, "_" or "-".
bool continuesWord(char16_t unit) { return unit < 128 && kWordUnits[unit]; }

// Backslashes every unit other than ASCII letters, digits, "-" and "_", so a prefix is matched
// literally; outside a class "-" and "_" need no escape.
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

// For the npm rule this builds "(?<![A-Za-z0-9_-])(?:npm_)[A-Za-z0-9]{36,}": look-behind, the
// prefixes as alternatives, then the body class with `fewest` as an open-ended count.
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

// The most letters and digits of a prefix before its first "_" or "-" ("rubygems_").
constexpr std::int64_t kLettersBeforeSeparator = 8;

using RuleSet = std::uint32_t;
// Each rule owns one bit of a 32-bit RuleSet.
static_assert(kRules.size() <= 32);

// The rules with a prefix that begins with two ASCII units, one table lookup.
const std::array<std::array<RuleSet, 128>, 128>& rulesOpenedBy() {
  // The 128 by 128 table of 32-bit sets takes 64 KiB, so it lives on the heap. It is built once,
  // on first use, by a function-local static. Prefixes that share two opening units share a cell:
  // "gl" carries the bits of the GitLab rule and of the "glsa_" rule.
  static const auto table = [] {
    auto openings = std::make_unique<std::array<std::array<RuleSet, 128>, 128>>();
    for (std::size_t r = 0; r < kRules.size(); ++r) {
      for (std::u16string_view prefix : kRules[r].prefixes) {
        if (prefix.size() >= 2) (*openings)[prefix[0]][prefix[1]] |= RuleSet{1} << r;
      }
    }
    return openings;
  }();
  return *table;
}

// The end of the token of `rule` at `at`, or `at` when none begins there.
std::int64_t tokenEndAt(const ServiceRule& rule, std::u16string_view text, std::int64_t at) {
  // Prefixes are tried in table order. The body is read greedily to its longest run. When that run
  // is shorter than `fewest`, the next prefix is tried, so a short body never ends the search
  // early.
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
  const std::array<std::array<RuleSet, 128>, 128>& openings = rulesOpenedBy();
  std::array<std::vector<Utf16Range>, kRules.size()> found;
  std::array<std::int64_t, kRules.size()> resume{};
  const auto size = static_cast<std::int64_t>(text.size());
  // Every prefix is a few letters or digits, then "_" or "-", with no word unit
  // before it: each "_" or "-" is looked back from to where its word begins.
  std::int64_t checked = -1;
  // The scan starts at 1 because a separator at position 0 has no prefix letters before it.
  for (std::int64_t q = 1; q < size; ++q) {
    q = nextOfEither(text, q, u'_', u'-');
    if (q >= size) break;
    // Walks back over at most eight ASCII letters and digits. For "x glpat-abc", with q on the
    // "-", p stops on the "g".
    std::int64_t p = q;
    while (p > 0 && q - p < kLettersBeforeSeparator && isAsciiAlphanumeric(text[p - 1])) --p;
    // Starts that are empty, already tested, or preceded by a word unit are skipped. A word of
    // more than eight letters stops the walk on a letter, so continuesWord() rejects it; no prefix
    // word is that long. In "lin_api_", the second "_" walks back only to "a", whose left
    // neighbour "_" rejects it.
    if (p == q || p <= checked || (p > 0 && continuesWord(text[p - 1]))) continue;
    checked = p;
    // p is below q, so p + 1 is at most q and still inside the text.
    const RuleSet rules = text[p] < 128 && text[p + 1] < 128 ? openings[text[p]][text[p + 1]] : 0;
    for (std::size_t r = 0; rules != 0 && r < kRules.size(); ++r) {
      // A start inside an earlier match of the same rule is skipped, as the pattern search would
      // resume after that match; matches of different rules may still overlap.
      if ((rules & (RuleSet{1} << r)) == 0 || p < resume[r]) continue;
      const std::int64_t end = tokenEndAt(kRules[r], text, p);
      if (end > p) {
        found[r].push_back({p, end});
        resume[r] = end;
      }
    }
  }
  // Joins the per-rule lists in table order, giving the same order as scanPlain().
  for (const std::vector<Utf16Range>& rule : found) ranges.insert(ranges.end(), rule.begin(), rule.end());
}

void scanPlain(std::u16string_view text, std::vector<Utf16Range>& ranges) {
  const auto size = static_cast<std::int64_t>(text.size());
  // Every pattern demands at least one body unit, so each match is non-empty and `from` moves
  // forward on every find.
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
  // Compiled once into function-local statics. The pointer list handed out is built from
  // `compiled`, which lives as long as the program.
  static const std::vector<std::unique_ptr<const icu::RegexPattern>> compiled = [] {
    std::vector<std::unique_ptr<const icu::RegexPattern>> built;
    for (const ServiceRule& rule : kRules) built.push_back(compileRegex(patternSource(rule)));
    return built;
  }();
  static const std::vector<const icu::RegexPattern*> view = patternPointers(compiled);
  return view;
}

// `plain` runs the compiled patterns; every other mode takes the single screened pass.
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

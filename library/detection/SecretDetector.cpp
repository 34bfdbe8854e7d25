// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/SecretDetector.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "library/detection/EmbeddedFileData.h"
#include "library/detection/IcuRegex.h"
#include "library/detection/ProgramIdentifier.h"
#include "library/detection/ServiceTokens.h"
#include "library/detection/StrictBase64.h"
#include "library/detection/StrictJson.h"
#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

// A set of ASCII units, tested with one table lookup.
class AsciiSet {
 public:
  // Each member is one character or a range written "x~y". "A~Za~z0~9_" walks A..Z, a..z and 0..9
  // as ranges, then "_" alone. The member strings used here are all ASCII.
  constexpr explicit AsciiSet(std::string_view members) {
    for (std::size_t k = 0; k < members.size(); ++k) {
      if (k + 2 < members.size() && members[k + 1] == '~') {
        for (char c = members[k]; c <= members[k + 2]; ++c) table_[static_cast<unsigned char>(c)] = true;
        k += 2;
      } else {
        table_[static_cast<unsigned char>(members[k])] = true;
      }
    }
  }
  // Units of 128 and above are never members, so non-ASCII letters never extend a key body or
  // token.
  constexpr bool contains(char16_t unit) const { return unit < 128 && table_[unit]; }

 private:
  std::array<bool, 128> table_{};
};

// Ranges are written "a~z".
constexpr AsciiSet kAlnum("A~Za~z0~9");
constexpr AsciiSet kAlnumUnderscore("A~Za~z0~9_");
constexpr AsciiSet kAlnumHyphen("A~Za~z0~9-");
constexpr AsciiSet kAlnumUnderscoreHyphen("A~Za~z0~9_-");
constexpr AsciiSet kUpperOrDigit("A~Z0~9");
// Unlike the other sets this one holds "+", matching the characters longTokenPattern takes.
constexpr AsciiSet kLongTokenUnit("A~Za~z0~9_+-");
// First units of the key prefixes.
constexpr AsciiSet kPrefixStart("sprgAx");

// One prefix pattern: not preceded by a `before` unit, one of `prefixes`, then a
// run of `body` units. With `exact` 0 the whole run is taken when it holds at
// least `fewest` units; otherwise exactly `exact` units are taken, and with
// `exactRun` the run must not be longer.
struct PrefixRule {
  // The regex that plain mode runs for this rule; the other fields restate it, so screened mode
  // finds the same matches.
  const char16_t* pattern;
  AsciiSet before;
  // Unused slots stay empty and prefixMatchAt skips them.
  std::array<std::u16string_view, 6> prefixes;
  AsciiSet body;
  int fewest;
  int exact;
  bool exactRun;
};

const std::array<PrefixRule, 7>& prefixRules() {
  // For AKIA/ASIA, exact 16 with exactRun mirrors "{16}(?![A-Z0-9])". For AIza, exact 35 without
  // exactRun mirrors a bare "{35}", so a longer run still matches its first 35 units.
  static const std::array<PrefixRule, 7> rules{{
      {uR"((?<![A-Za-z0-9_-])sk-[A-Za-z0-9_-]{20,})", kAlnumUnderscoreHyphen, {u"sk-"},
       kAlnumUnderscoreHyphen, 20, 0, false},
      {uR"((?<![A-Za-z0-9_])(?:sk|pk|rk)_(?:live|test)_[A-Za-z0-9]{16,})", kAlnumUnderscore,
       {u"sk_live_", u"sk_test_", u"pk_live_", u"pk_test_", u"rk_live_", u"rk_test_"}, kAlnum, 16, 0,
       false},
      {uR"((?<![A-Za-z0-9_])gh[pousr]_[A-Za-z0-9]{36,})", kAlnumUnderscore,
       {u"ghp_", u"gho_", u"ghu_", u"ghs_", u"ghr_"}, kAlnum, 36, 0, false},
      {uR"((?<![A-Za-z0-9_])github_pat_[A-Za-z0-9_]{22,})", kAlnumUnderscore, {u"github_pat_"},
       kAlnumUnderscore, 22, 0, false},
      {uR"((?<![A-Z0-9])(?:AKIA|ASIA)[A-Z0-9]{16}(?![A-Z0-9]))", kUpperOrDigit, {u"AKIA", u"ASIA"},
       kUpperOrDigit, 16, 16, true},
      {uR"((?<![A-Za-z0-9-])xox[abposr]-[A-Za-z0-9-]{10,})", kAlnumHyphen,
       {u"xoxa-", u"xoxb-", u"xoxp-", u"xoxo-", u"xoxs-", u"xoxr-"}, kAlnumHyphen, 10, 0, false},
      {uR"((?<![A-Za-z0-9_-])AIza[0-9A-Za-z_-]{35})", kAlnumUnderscoreHyphen, {u"AIza"},
       kAlnumUnderscoreHyphen, 35, 35, false},
  }};
  return rules;
}

constexpr const char16_t* kPemPattern =
    uR"(-----BEGIN [A-Z ]*PRIVATE KEY-----[\s\S]*?-----END [A-Z ]*PRIVATE KEY-----)";

struct Range {
  std::int64_t start;
  std::int64_t end;
};

// Counts body units from `from`, stopping at the first other unit, the end of the text or cap
// units.
std::int64_t runLength(std::u16string_view text, std::int64_t from, const AsciiSet& body, std::int64_t cap) {
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t i = from;
  while (i < size && i - from < cap && body.contains(text[i])) ++i;
  return i - from;
}

bool startsWith(std::u16string_view text, std::int64_t at, std::u16string_view prefix) {
  // substr clamps at the end of the text, so a prefix that would run past the end compares
  // unequal. at must not exceed the text's size.
  return text.substr(static_cast<std::size_t>(at), prefix.size()) == prefix;
}

// The end of a match of `rule` at `p`, or nothing.
std::optional<std::int64_t> prefixMatchAt(const PrefixRule& rule, std::u16string_view text, std::int64_t p) {
  // Plays the part of the pattern's lookbehind.
  if (p > 0 && rule.before.contains(text[p - 1])) return std::nullopt;
  std::size_t prefixLength = 0;
  // Within each rule all prefixes have the same length, so taking the first that matches gives the
  // same end as any other.
  for (std::u16string_view prefix : rule.prefixes) {
    if (!prefix.empty() && startsWith(text, p, prefix)) {
      prefixLength = prefix.size();
      break;
    }
  }
  if (prefixLength == 0) return std::nullopt;
  const std::int64_t bodyStart = p + static_cast<std::int64_t>(prefixLength);
  // With an exact length, one unit past it is read, to tell an exact run from a longer one. AKIA
  // plus 17 body units gives run 17 > 16 and fails, while AIza plus 40 gives run 36 and ends 35
  // units after the prefix.
  const std::int64_t cap = rule.exact == 0 ? INT64_MAX : rule.exact + 1;
  const std::int64_t run = runLength(text, bodyStart, rule.body, cap);
  if (rule.exact == 0) {
    // Taking the whole run is what the greedy "{n,}" of the pattern does.
    if (run < rule.fewest) return std::nullopt;
    return bodyStart + run;
  }
  if (run < rule.exact || (rule.exactRun && run > rule.exact)) return std::nullopt;
  return bodyStart + rule.exact;
}

// Whether a key prefix may begin with these two units ("sk", "pk", "rk", "gh",
// "gi", "AK", "AS", "AI", "xo").
bool mayBeginPrefix(char16_t first, char16_t second) {
  switch (first) {
    case u's': case u'p': case u'r': return second == u'k';
    case u'g': return second == u'h' || second == u'i';
    case u'A': return second == u'K' || second == u'S' || second == u'I';
    case u'x': return second == u'o';
    default: return false;
  }
}

// All matches of every prefix rule, in rule order, each rule searched from the
// end of its previous match as its pattern would be; one pass over the text.
void scanPrefixRules(std::u16string_view text, std::vector<Range>& ranges) {
  const std::array<PrefixRule, 7>& rules = prefixRules();
  std::array<std::vector<Range>, 7> found;
  std::array<std::int64_t, 7> resume{};
  const auto size = static_cast<std::int64_t>(text.size());
  // Every prefix has at least four units, so a start at the last unit can never match.
  for (std::int64_t p = 0; p + 1 < size; ++p) {
    if (!kPrefixStart.contains(text[p]) || !mayBeginPrefix(text[p], text[p + 1])) continue;
    for (std::size_t r = 0; r < rules.size(); ++r) {
      // A rule's next match cannot begin inside its previous one, as with a regex search resumed
      // at the match end. Matches of different rules may still overlap.
      if (p < resume[r]) continue;
      if (const std::optional<std::int64_t> end = prefixMatchAt(rules[r], text, p)) {
        found[r].push_back({p, *end});
        resume[r] = *end;
      }
    }
  }
  // Appending rule by rule gives each rule's matches in text order, one rule after another, the
  // order plain mode produces by running the patterns one by one.
  for (const std::vector<Range>& rule : found) ranges.insert(ranges.end(), rule.begin(), rule.end());
}

// "-----" + keyword + " " + a run of [A-Z ] ending in "PRIVATE KEY" + "-----" at
// `at`; the end of that line marker, or nothing.
std::optional<std::int64_t> privateKeyMarkerEnd(std::u16string_view text, std::int64_t at,
                                                std::u16string_view opening) {
  static constexpr std::u16string_view kTail = u"PRIVATE KEY";
  static constexpr std::u16string_view kDashes = u"-----";
  const auto size = static_cast<std::int64_t>(text.size());
  const std::int64_t runStart = at + static_cast<std::int64_t>(opening.size());
  std::int64_t runEnd = runStart;
  while (runEnd < size && ((text[runEnd] >= u'A' && text[runEnd] <= u'Z') || text[runEnd] == u' ')) ++runEnd;
  const auto tailLength = static_cast<std::int64_t>(kTail.size());
  if (runEnd - runStart < tailLength || !startsWith(text, runEnd - tailLength, kTail) ||
      !startsWith(text, runEnd, kDashes)) {
    return std::nullopt;
  }
  return runEnd + static_cast<std::int64_t>(kDashes.size());
}

void scanPrivateKeyBlocks(std::u16string_view text, std::vector<Range>& ranges) {
  static constexpr std::u16string_view kBegin = u"-----BEGIN ";
  static constexpr std::u16string_view kEnd = u"-----END ";
  std::size_t from = 0;
  while (true) {
    const std::size_t begin = text.find(kBegin, from);
    if (begin == std::u16string_view::npos) return;
    const std::optional<std::int64_t> headerEnd =
        privateKeyMarkerEnd(text, static_cast<std::int64_t>(begin), kBegin);
    if (!headerEnd) {
      // A failed header is skipped one unit on, so a "-----BEGIN " starting inside it is still
      // tried.
      from = begin + 1;
      continue;
    }
    std::optional<std::int64_t> blockEnd;
    // Like the lazy "[\s\S]*?", the first END marker that passes the check closes the block;
    // failing ones are stepped over.
    for (std::size_t end = text.find(kEnd, static_cast<std::size_t>(*headerEnd));
         end != std::u16string_view::npos; end = text.find(kEnd, end + 1)) {
      blockEnd = privateKeyMarkerEnd(text, static_cast<std::int64_t>(end), kEnd);
      if (blockEnd) break;
    }
    // Without an END line after this header there is none after any later one.
    if (!blockEnd) return;
    ranges.push_back({static_cast<std::int64_t>(begin), *blockEnd});
    // The next block is searched after this one's end, so blocks never overlap.
    from = static_cast<std::size_t>(*blockEnd);
  }
}

// Matches the same tokens as jwtPattern. None of the three runs can hold ".", so taking each run
// whole gives what the regex's greedy runs give.
void scanJwts(std::u16string_view text, std::vector<Range>& ranges) {
  static constexpr std::u16string_view kOpening = u"eyJ";
  const auto size = static_cast<std::int64_t>(text.size());
  const std::int64_t unbounded = INT64_MAX;
  std::size_t from = 0;
  while (true) {
    const std::size_t found = text.find(kOpening, from);
    if (found == std::u16string_view::npos) return;
    const auto p = static_cast<std::int64_t>(found);
    // On failure the search moves one unit on, so an "eyJ" inside a rejected candidate is still
    // tried.
    from = found + 1;
    if (p > 0 && kAlnumUnderscoreHyphen.contains(text[p - 1])) continue;
    const std::int64_t first = runLength(text, p + 3, kAlnumUnderscoreHyphen, unbounded);
    std::int64_t i = p + 3 + first;
    if (first < 5 || i >= size || text[i] != u'.' || !startsWith(text, i + 1, kOpening)) continue;
    // i + 4 steps over the "." and the second "eyJ".
    const std::int64_t second = runLength(text, i + 4, kAlnumUnderscoreHyphen, unbounded);
    i += 4 + second;
    if (second < 5 || i >= size || text[i] != u'.') continue;
    const std::int64_t third = runLength(text, i + 1, kAlnumUnderscoreHyphen, unbounded);
    if (third < 10) continue;
    const std::int64_t end = i + 1 + third;
    ranges.push_back({p, end});
    // After a match the search resumes at its end, as the regex search does.
    from = static_cast<std::size_t>(end);
  }
}

// Matches the same tokens as longTokenPattern. Because whole runs are scanned, each candidate
// starts where the lookbehind allows, and a rejected run is never retried from inside.
void scanLongTokens(std::u16string_view text, std::vector<Range>& ranges) {
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t i = 0;
  while (i < size) {
    if (!kLongTokenUnit.contains(text[i])) {
      ++i;
      continue;
    }
    const std::int64_t start = i;
    while (i < size && kLongTokenUnit.contains(text[i])) ++i;
    if (i - start < 24) continue;
    std::int64_t end = i;
    while (end < size && text[end] == u'=') ++end;
    // Three or more "=" fail the pattern too: whichever 0 to 2 it takes, another "=" follows and
    // breaks its lookahead.
    if (end - i > 2) continue;
    // A token unit after the "=" signs, as in "...==x", also breaks the lookahead. The run after
    // the "=" is then scanned on its own, as the regex would.
    if (end < size && kLongTokenUnit.contains(text[end])) continue;
    ranges.push_back({start, end});
  }
}

void scanPlain(const icu::RegexPattern& pattern, std::u16string_view text, std::vector<Range>& ranges) {
  RegexSearch search(pattern, text);
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t from = 0;
  while (from <= size && search.find(from)) {
    ranges.push_back({search.start(), search.end()});
    // An empty match moves the search one unit on, so it cannot find the same empty match forever.
    from = search.end() > search.start() ? search.end() : search.end() + 1;
  }
}

std::u16string_view slice(std::u16string_view text, const Range& range) {
  return text.substr(static_cast<std::size_t>(range.start), static_cast<std::size_t>(range.end - range.start));
}

// The characters (grapheme clusters) of `text`.
std::vector<std::u16string_view> characters(std::u16string_view text) {
  std::vector<std::u16string_view> result;
  // Texts over kLongestSearchableText, and a failed break iterator, fall back to one UTF-16 unit
  // per character.
  if (text.size() > static_cast<std::size_t>(kLongestSearchableText)) {
    for (std::size_t i = 0; i < text.size(); ++i) result.push_back(text.substr(i, 1));
    return result;
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaks(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) {
    for (std::size_t i = 0; i < text.size(); ++i) result.push_back(text.substr(i, 1));
    return result;
  }
  // This constructor aliases the view's units read-only without copying them. text outlives the
  // iterator, which is freed at the end of this function.
  const icu::UnicodeString aliased(false, text.data(), static_cast<int32_t>(text.size()));
  breaks->setText(aliased);
  int32_t start = breaks->first();
  for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next()) {
    result.push_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
  }
  return result;
}

}  // namespace

// Compiled once. The returned view points into `compiled`, which lives until the program ends. It
// holds the seven prefix rules, then the PEM pattern, the order in which screened mode emits
// prefix keys and then key blocks.
const std::vector<const icu::RegexPattern*>& SecretDetector::prefixPatterns() {
  static const std::vector<std::unique_ptr<const icu::RegexPattern>> compiled = [] {
    std::vector<std::unique_ptr<const icu::RegexPattern>> built;
    for (const PrefixRule& rule : prefixRules()) built.push_back(compileRegex(rule.pattern));
    built.push_back(compileRegex(kPemPattern));
    return built;
  }();
  static const std::vector<const icu::RegexPattern*> view = patternPointers(compiled);
  return view;
}

const icu::RegexPattern& SecretDetector::jwtPattern() {
  static const std::unique_ptr<const icu::RegexPattern> compiled = compileRegex(
      uR"((?<![A-Za-z0-9_-])eyJ[A-Za-z0-9_-]{5,}\.eyJ[A-Za-z0-9_-]{5,}\.[A-Za-z0-9_-]{10,})");
  return *compiled;
}

const icu::RegexPattern& SecretDetector::longTokenPattern() {
  static const std::unique_ptr<const icu::RegexPattern> compiled =
      compileRegex(uR"((?<![A-Za-z0-9_+-])[A-Za-z0-9_+-]{24,}={0,2}(?![A-Za-z0-9_+=-]))");
  return *compiled;
}

// Takes the first non-empty segment between dots, so a leading "." is skipped, then reads it as
// base64url JSON.
bool SecretDetector::isJWTHeader(std::u16string_view token) {
  std::u16string_view first;
  for (std::size_t start = 0; start <= token.size();) {
    std::size_t dot = token.find(u'.', start);
    if (dot == std::u16string_view::npos) dot = token.size();
    if (dot > start) {
      first = token.substr(start, dot - start);
      break;
    }
    start = dot + 1;
  }
  if (first.empty()) return false;
  std::u16string base64(first);
  // base64url's "-" and "_" become "+" and "/", and "=" pads the length to a multiple of 4: a
  // 10-unit segment gets two.
  for (char16_t& unit : base64) {
    if (unit == u'-') unit = u'+';
    else if (unit == u'_') unit = u'/';
  }
  while (base64.size() % 4 != 0) base64.push_back(u'=');
  const std::optional<std::string> bytes = decodeBase64(base64);
  if (!bytes) return false;
  const std::optional<std::vector<std::string>> keys = objectKeys(*bytes);
  // The header must be a JSON object that holds an "alg" or "typ" key.
  if (!keys || keys->empty()) return false;
  return std::find(keys->begin(), keys->end(), "alg") != keys->end() ||
         std::find(keys->begin(), keys->end(), "typ") != keys->end();
}

// Shannon entropy in bits per character: for "aabb" each of two symbols has p = 0.5, giving 1 bit.
// An all-ASCII text counts units in a fixed table; any other text counts grapheme clusters.
double SecretDetector::entropy(std::u16string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char16_t u) { return u < 0x80; });
  if (ascii) {
    // The empty text is all ASCII and gives 0, avoiding a division by zero.
    if (text.empty()) return 0;
    std::array<std::size_t, 128> counts{};
    for (char16_t unit : text) ++counts[unit];
    const auto total = static_cast<double>(text.size());
    double bits = 0;
    for (std::size_t count : counts) {
      if (count == 0) continue;
      const double p = static_cast<double>(count) / total;
      bits -= p * std::log2(p);
    }
    return bits;
  }
  const std::vector<std::u16string_view> units = characters(text);
  if (units.empty()) return 0;
  std::map<std::u16string_view, std::size_t> counts;
  for (std::u16string_view character : units) ++counts[character];
  const auto total = static_cast<double>(units.size());
  double bits = 0;
  for (const auto& [character, count] : counts) {
    const double p = static_cast<double>(count) / total;
    bits -= p * std::log2(p);
  }
  return bits;
}

bool SecretDetector::looksRandom(std::u16string_view token) {
  bool lower = false;
  bool upper = false;
  int numbers = 0;
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(token.size());) {
    const UChar32 c = codePointAt(token, i);
    lower = lower || u_islower(c);
    upper = upper || u_isupper(c);
    if (isNumber(c)) ++numbers;
    i += codePointLength(token, i);
  }
  // A random-looking token needs small and capital letters, at least two number characters, and
  // must not read as a program identifier.
  if (!lower || !upper || numbers < 2 || isProgramIdentifier(token)) return false;
  const bool ascii = std::all_of(token.begin(), token.end(), [](char16_t u) { return u < 0x80; });
  const auto length = static_cast<double>(ascii ? token.size() : characters(token).size());
  // The bar is 0.85 × log2 of the length capped at 64. A 32-character token needs 4.25 bits, and
  // any token of 64 or more needs 5.1, below the 6 bits that 64 symbols can reach.
  return entropy(token) >= 0.85 * std::log2(std::min(length, 64.0));
}

std::vector<Detection> SecretDetector::detect(std::u16string_view text) const {
  std::vector<Range> ranges;
  // Texts beyond kLongestSearchableText give no detections at all.
  if (static_cast<std::int64_t>(text.size()) > kLongestSearchableText) return {};
  if (mode_ == ScanMode::plain) {
    for (const icu::RegexPattern* pattern : prefixPatterns()) scanPlain(*pattern, text, ranges);
  } else {
    scanPrefixRules(text, ranges);
    scanPrivateKeyBlocks(text, ranges);
  }
  // Service tokens are searched in both modes, with the mode passed on.
  for (const Utf16Range& token : serviceTokens(text, mode_)) ranges.push_back({token.lowerBound, token.upperBound});

  std::vector<Range> jwts;
  if (mode_ == ScanMode::plain) scanPlain(jwtPattern(), text, jwts);
  else scanJwts(text, jwts);
  for (const Range& range : jwts) {
    // A JWT-shaped candidate is kept only when its header decodes to a JSON object with "alg" or
    // "typ".
    if (isJWTHeader(slice(text, range))) ranges.push_back(range);
  }

  std::vector<Range> tokens;
  if (mode_ == ScanMode::plain) scanPlain(longTokenPattern(), text, tokens);
  else scanLongTokens(text, tokens);
  // Built once over the whole text. A long token for which holds() is true at its start is
  // dropped; only the start is tested.
  EmbeddedFileData embeddedFiles(text);
  for (const Range& range : tokens) {
    if (looksRandom(slice(text, range)) && !embeddedFiles.holds(range.start)) ranges.push_back(range);
  }

  std::vector<Detection> detections;
  detections.reserve(ranges.size());
  // Ranges are neither sorted nor merged. They come as prefix keys, key blocks, service tokens,
  // JWTs, then long tokens, and overlapping ranges from different scans each give their own
  // detection.
  for (const Range& range : ranges) {
    detections.push_back(detectionAt(DetectionCategory::secret, text, range.start, range.end));
  }
  return detections;
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/NameTagger.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/ubrk.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "library/detection/NameData.h"
#include "library/detection/OrdinaryWords.h"
#include "library/detection/TextFolding.h"

namespace velquin {
namespace {

// What a short word is, by its folded form. Place words cover streets and
// squares, stations, the saints of place names ("San Giovanni Rotondo") and
// institutions named after people ("Aeroporto Marco Polo", "Liceo Giulio Cesare").
enum Trait : std::uint16_t {
  kDottedTitle = 1 << 0,  // a title when a full stop follows: "Sig." is "Sig" then "."
  kWordTitle = 1 << 1,    // a title as a whole word, full stop optional
  kParticle = 1 << 2,
  kPlace = 1 << 3,        // makes a run a place, not a person
  kCompany = 1 << 4,      // a company form
  kGreeting = 1 << 5,     // a lone given name after it is a person ("Ciao Giulia")
  kLabel = 1 << 6,        // a form label: "Nome: Mario"
  kCompanyJoiner = 1 << 7,  // the "C." of "& C."
};

struct Keyword {
  std::u16string_view folded;
  std::uint16_t traits;
};

// Sorted by folded form, built once per process.
const std::vector<Keyword>& keywords() {
  static const std::vector<Keyword> table = [] {
    std::vector<Keyword> entries = {
        {u"sig", kDottedTitle},       {u"sigg", kDottedTitle},     {u"dott", kDottedTitle},
        {u"avv", kDottedTitle},       {u"ing", kDottedTitle},      {u"prof", kDottedTitle},
        {u"geom", kDottedTitle},      {u"rag", kDottedTitle},      {u"dr", kDottedTitle | kWordTitle},
        {u"sig.ra", kWordTitle},      {u"sig.ri", kWordTitle},     {u"dott.ssa", kWordTitle},
        {u"prof.ssa", kWordTitle},    {u"mr", kWordTitle},         {u"mrs", kWordTitle},
        {u"ms", kWordTitle},          {u"herr", kWordTitle},       {u"frau", kWordTitle},
        {u"mme", kWordTitle},         {u"mlle", kWordTitle},       {u"miss", kWordTitle},
        {u"sir", kWordTitle},
        {u"de", kParticle},           {u"di", kParticle},          {u"da", kParticle},
        {u"del", kParticle},          {u"della", kParticle},       {u"dei", kParticle},
        {u"degli", kParticle},        {u"dal", kParticle},         {u"van", kParticle},
        {u"von", kParticle},          {u"der", kParticle},         {u"den", kParticle},
        {u"du", kParticle},           {u"le", kParticle},          {u"la", kParticle},
        {u"dos", kParticle},          {u"das", kParticle},
        {u"via", kPlace},             {u"viale", kPlace},          {u"piazza", kPlace},
        {u"piazzale", kPlace},        {u"corso", kPlace},          {u"largo", kPlace},
        {u"vicolo", kPlace},          {u"street", kPlace},         {u"road", kPlace},
        {u"avenue", kPlace},          {u"lane", kPlace},           {u"square", kPlace},
        {u"station", kPlace},         {u"stazione", kPlace},       {u"san", kPlace},
        {u"santa", kPlace},           {u"sant", kPlace},           {u"santo", kPlace},
        {u"st", kPlace},              {u"saint", kPlace},
        {u"aeroporto", kPlace},       {u"airport", kPlace},        {u"ospedale", kPlace},
        {u"hospital", kPlace},        {u"teatro", kPlace},         {u"theatre", kPlace},
        {u"stadio", kPlace},          {u"stadium", kPlace},        {u"museo", kPlace},
        {u"museum", kPlace},          {u"liceo", kPlace},          {u"istituto", kPlace},
        {u"scuola", kPlace},          {u"school", kPlace},         {u"college", kPlace},
        {u"universita", kPlace},       {u"university", kPlace},     {u"fondazione", kPlace},
        {u"foundation", kPlace},      {u"hotel", kPlace},
        {u"s.r.l", kCompany},         {u"s.p.a", kCompany},        {u"srl", kCompany},
        {u"spa", kCompany},           {u"s.n.c", kCompany},        {u"s.a.s", kCompany},
        {u"inc", kCompany},           {u"ltd", kCompany},          {u"llc", kCompany},
        {u"gmbh", kCompany},          {u"corp", kCompany},
        {u"ciao", kGreeting},         {u"caro", kGreeting},        {u"cara", kGreeting},
        {u"gentile", kGreeting},      {u"gentilissimo", kGreeting}, {u"gentilissima", kGreeting},
        {u"egregio", kGreeting},      {u"dear", kGreeting},        {u"hi", kGreeting},
        {u"hello", kGreeting},
        {u"nome", kLabel},            {u"cognome", kLabel},        {u"name", kLabel},
        {u"surname", kLabel},
        {u"c", kCompanyJoiner},       {u"co", kCompanyJoiner},
    };
    std::sort(entries.begin(), entries.end(), [](const Keyword& a, const Keyword& b) { return a.folded < b.folded; });
    return entries;
  }();
  return table;
}

constexpr std::size_t kLongestKeyword = 12;

std::uint16_t traitsOf(std::u16string_view folded) {
  const std::vector<Keyword>& table = keywords();
  const auto found = std::lower_bound(table.begin(), table.end(), folded,
                                      [](const Keyword& entry, std::u16string_view key) { return entry.folded < key; });
  return found != table.end() && found->folded == folded ? found->traits : 0;
}

// The traits of a word, folded without allocating for ASCII words.
std::uint16_t traitsOfWord(std::u16string_view word) {
  if (word.empty() || word.size() > kLongestKeyword) return 0;
  std::array<char16_t, kLongestKeyword> ascii{};
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char16_t unit = word[i];
    if (unit >= 0x80) return traitsOf(foldedKey(word));
    ascii[i] = unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
  }
  return traitsOf(std::u16string_view(ascii.data(), word.size()));
}

bool isApostrophe(char16_t unit) { return unit == u'\'' || unit == u'\u2019'; }

bool isLineBreak(char16_t unit) {
  return unit == u'\n' || unit == u'\r' || unit == u'\v' || unit == u'\f' || unit == u'\u0085' ||
         unit == u'\u2028' || unit == u'\u2029';
}

enum class WordKind : std::uint8_t { other, part, capitalsPart, particle, title };

struct Word {
  std::int32_t start = 0;
  std::int32_t end = 0;
  // The word without an elided article before it and a possessive after it.
  std::int32_t coreStart = 0;
  std::int32_t coreEnd = 0;
  // For a title: where the title ends, its full stop included.
  std::int32_t titleEnd = 0;
  std::uint16_t traits = 0;
  WordKind kind = WordKind::other;
  bool capitalised = false;
  // A title in capitals ("MS", "DOTT") only stands before a name in capitals.
  bool capitalsTitle = false;

  bool isPart() const { return kind == WordKind::part || kind == WordKind::capitalsPart; }
  bool whole() const { return coreStart == start && coreEnd == end; }
};

struct LetterShape {
  std::size_t letters = 0;
  bool firstUpper = false;
  bool allUpper = true;
  bool onlyLettersAndApostrophes = true;
};

LetterShape shapeOf(std::u16string_view word) {
  LetterShape shape;
  for (std::size_t i = 0; i < word.size();) {
    UChar32 c;
    U16_NEXT(word.data(), i, word.size(), c);
    const std::uint32_t mask = U_GET_GC_MASK(c);
    if ((mask & U_GC_L_MASK) != 0) {
      const bool upper = (mask & (U_GC_LU_MASK | U_GC_LT_MASK)) != 0;
      if (shape.letters == 0) shape.firstUpper = upper;
      if (!upper) shape.allUpper = false;
      ++shape.letters;
    } else if ((mask & U_GC_M_MASK) == 0 && !isApostrophe(static_cast<char16_t>(c))) {
      shape.onlyLettersAndApostrophes = false;
    }
  }
  return shape;
}

class WordClassifier {
 public:
  explicit WordClassifier(std::u16string_view text) : text_(text) {}

  Word classify(std::int32_t start, std::int32_t end) const {
    Word word;
    word.start = word.coreStart = start;
    word.end = word.coreEnd = end;
    std::u16string_view core = text_.substr(start, end - start);
    if (core.size() > 2 && isApostrophe(core[core.size() - 2]) && (core.back() == u's' || core.back() == u'S')) {
      word.coreEnd -= 2;
      core.remove_suffix(2);
    }
    const std::size_t apostrophe = core.find_first_of(u"'\u2019");
    if (apostrophe != std::u16string_view::npos && apostrophe > 0 && apostrophe + 1 < core.size()) {
      const std::u16string_view prefix = core.substr(0, apostrophe);
      const std::u16string_view rest = core.substr(apostrophe + 1);
      const auto restStart = static_cast<std::int32_t>(start + apostrophe + 1);
      if (becomesTitle(traitsOfWord(rest), restStart, word)) return word;
      const LetterShape prefixShape = shapeOf(prefix);
      if (prefixShape.letters == prefix.size() && !prefixShape.firstUpper) {
        word.coreStart = restStart;
        core = rest;
      }
    }
    word.traits = traitsOfWord(core);
    if (word.whole() && becomesTitle(word.traits, word.coreStart, word)) return word;
    const LetterShape shape = shapeOf(core);
    word.capitalised = shape.firstUpper;
    if ((word.traits & kParticle) != 0) {
      word.kind = WordKind::particle;
    } else if (shape.firstUpper && !isOrdinaryWord(core) &&
               ((shape.letters >= 2 && shape.onlyLettersAndApostrophes) || (word.traits & kCompany) != 0)) {
      word.kind = shape.allUpper ? WordKind::capitalsPart : WordKind::part;
    }
    return word;
  }

 private:
  // Whether a word with `traits` starting at `start` (and ending at word.coreEnd)
  // is a title; if so, sets the kind and the title's end.
  bool becomesTitle(std::uint16_t traits, std::int32_t start, Word& word) const {
    const std::int32_t end = word.coreEnd;
    const bool fullStopAfter = static_cast<std::size_t>(end) < text_.size() && text_[end] == u'.';
    const bool initialM = end - start == 1 && text_[start] == u'M';
    const bool dotted = ((traits & kDottedTitle) != 0 || initialM) && fullStopAfter;
    if (!dotted && (traits & kWordTitle) == 0) return false;
    word.kind = WordKind::title;
    word.titleEnd = fullStopAfter ? end + 1 : end;
    const LetterShape shape = shapeOf(text_.substr(start, end - start));
    word.capitalsTitle = shape.letters >= 2 && shape.allUpper;
    return true;
  }

  std::u16string_view text_;
};

// Judges the runs of one line of words.
class LineTagger {
 public:
  LineTagger(std::u16string_view text, const std::vector<Word>& words)
      : text_(text), words_(words), names_(NameData::shared()) {}

  template <typename Emit>
  void tag(Emit&& emit) const {
    std::size_t index = 0;
    while (index < words_.size()) {
      const Word& word = words_[index];
      const bool startsRun = word.isPart() || (word.kind == WordKind::particle && word.capitalised &&
                                               index + 1 < words_.size() && joined(index, index + 1) &&
                                               words_[index + 1].isPart());
      if (!startsRun) {
        emit(NameToken{{word.start, word.end}, false});
        ++index;
        continue;
      }
      // The run: parts, with particles only where another part follows them.
      std::size_t last = index;
      for (std::size_t next = index + 1; next < words_.size() && joined(next - 1, next); ++next) {
        if (words_[next].isPart()) {
          last = next;
        } else if (isInitial(next)) {
          if (!words_[next - 1].isPart() && !isInitial(next - 1)) break;
        } else if (words_[next].kind != WordKind::particle || !particleContinues(next - 1, next)) {
          break;
        }
      }
      if (!words_[last].isPart()) {
        emit(NameToken{{word.start, word.end}, false});
        ++index;
        continue;
      }
      const std::optional<Utf16Range> name = nameIn(index, last);
      for (std::size_t i = index; i <= last; ++i) {
        const Word& member = words_[i];
        if (name && member.coreStart >= name->lowerBound && member.coreEnd <= name->upperBound) {
          if (member.coreStart == name->lowerBound) emit(NameToken{*name, true});
          continue;
        }
        emit(NameToken{{member.start, member.end}, false});
      }
      index = last + 1;
    }
  }

 private:
  std::u16string_view between(std::size_t a, std::size_t b) const {
    return text_.substr(words_[a].end, words_[b].start - words_[a].end);
  }

  std::u16string_view coreOf(std::size_t index) const {
    const Word& word = words_[index];
    return text_.substr(word.coreStart, word.coreEnd - word.coreStart);
  }

  bool hasTrait(std::size_t index, std::uint16_t trait) const { return (words_[index].traits & trait) != 0; }

  // Whether words a and b (b right after a) join within a run.
  bool joined(std::size_t a, std::size_t b) const {
    if (words_[a].coreEnd != words_[a].end || words_[b].coreStart != words_[b].start) return false;
    const std::u16string_view gap = between(a, b);
    return gap == u" " || gap == u"-" || (isInitial(a) && gap == u". ");
  }

  // A middle initial: one capital letter and a full stop ("John F. Kennedy").
  bool isInitial(std::size_t index) const {
    const Word& word = words_[index];
    if (word.end - word.start != 1 || static_cast<std::size_t>(word.end) >= text_.size() || text_[word.end] != u'.') {
      return false;
    }
    return (U_GET_GC_MASK(text_[word.start]) & U_GC_LU_MASK) != 0;
  }

  // Whether particle b may continue the run after word a: a capitalised particle
  // anywhere ("Maria De Luca"), a lower-case one after a given name or another
  // particle ("Ludwig van Beethoven", "Laura van der Berg"), never after a
  // surname ("Esposito del Foro").
  bool particleContinues(std::size_t a, std::size_t b) const {
    if (words_[b].capitalised) return true;
    return words_[a].kind == WordKind::particle || (words_[a].isPart() && names_.isGivenName(coreOf(a)));
  }

  // The range of the name within the run of words [first, last], or nothing.
  std::optional<Utf16Range> nameIn(std::size_t first, std::size_t last) const {
    for (std::size_t i = first; i <= last; ++i) {
      if (words_[i].kind == WordKind::capitalsPart && !names_.isKnownName(coreOf(i))) return std::nullopt;
      if (hasTrait(i, kPlace)) return std::nullopt;
    }
    if (follows(first, kPlace, u" ")) return std::nullopt;
    if (hasTrait(last, kCompany) || hasCompanyFormAfter(last)) return std::nullopt;
    if (hasTitleBefore(first)) return rangeOf(first, last);
    bool greeted = follows(first, kGreeting, u" ");
    while (first < last && hasTrait(first, kGreeting)) {
      ++first;
      greeted = true;
    }
    if (first == last) {
      if (followsLabel(first) || (greeted && names_.isGivenName(coreOf(first)))) return rangeOf(first, last);
      return std::nullopt;
    }
    for (std::size_t i = first; i < last; ++i) {
      if (words_[i].isPart() && names_.isGivenName(coreOf(i))) return rangeOf(withParticlesBefore(i, first), last);
    }
    if (names_.isGivenName(coreOf(last)) && words_[last - 1].isPart() && names_.isSurname(coreOf(last - 1))) {
      return rangeOf(withParticlesBefore(last - 1, first), last);
    }
    return std::nullopt;
  }

  std::size_t withParticlesBefore(std::size_t index, std::size_t first) const {
    while (index > first && words_[index - 1].kind == WordKind::particle) --index;
    return index;
  }

  Utf16Range rangeOf(std::size_t first, std::size_t last) const {
    return Utf16Range{words_[first].coreStart, words_[last].coreEnd};
  }

  bool hasTitleBefore(std::size_t first) const {
    if (first == 0 || words_[first - 1].kind != WordKind::title || words_[first].coreStart != words_[first].start) {
      return false;
    }
    const Word& title = words_[first - 1];
    if (title.capitalsTitle && words_[first].kind != WordKind::capitalsPart) return false;
    const std::u16string_view gap = text_.substr(title.titleEnd, words_[first].start - title.titleEnd);
    return gap.empty() || gap == u" ";
  }

  // Whether the word before `index` has `trait` and is separated from it by `separator`.
  bool follows(std::size_t index, std::uint16_t trait, std::u16string_view separator) const {
    return index > 0 && words_[index].coreStart == words_[index].start && hasTrait(index - 1, trait) &&
           between(index - 1, index) == separator;
  }

  // "Nome: Mario", "Cognome:\tRossi".
  bool followsLabel(std::size_t first) const {
    if (first == 0 || !hasTrait(first - 1, kLabel)) return false;
    const std::u16string_view gap = between(first - 1, first);
    return gap.size() >= 2 && gap.size() <= 4 && gap[0] == u':' &&
           gap.find_first_not_of(u" \t", 1) == std::u16string_view::npos;
  }

  // A company form right after the run, also after "& C." ("Rossi Mario & C. S.n.c.").
  bool hasCompanyFormAfter(std::size_t last) const {
    std::size_t next = last + 1;
    if (next < words_.size() && hasTrait(next, kCompanyJoiner) &&
        between(last, next).find(u'&') != std::u16string_view::npos) {
      ++next;
    }
    if (next >= words_.size()) return false;
    const std::u16string_view gap = between(next - 1, next);
    return gap.size() <= 3 && gap.find_first_not_of(u" ,.&") == std::u16string_view::npos &&
           hasTrait(next, kCompany);
  }

  std::u16string_view text_;
  const std::vector<Word>& words_;
  const NameData& names_;
};

// Calls `emit` with every token of `text`, in text order. Runs never cross a
// line break, so the words are judged one line at a time.
template <typename Emit>
void forEachToken(std::u16string_view text, Emit&& emit) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> iterator(
      icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
  UText* utext = utext_openUChars(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_SUCCESS(status) && iterator) iterator->setText(utext, status);
  if (U_SUCCESS(status) && iterator) {
    const WordClassifier classifier(text);
    std::vector<Word> line;
    const auto flush = [&] {
      LineTagger(text, line).tag(emit);
      line.clear();
    };
    std::int32_t start = iterator->first();
    for (std::int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next()) {
      if (iterator->getRuleStatus() < UBRK_WORD_NONE_LIMIT) {
        if (!line.empty() && std::any_of(text.begin() + start, text.begin() + end, isLineBreak)) flush();
        continue;
      }
      line.push_back(classifier.classify(start, end));
    }
    flush();
  }
  utext_close(utext);
}

}  // namespace

std::vector<NameToken> NameTagger::tokens(std::u16string_view text) {
  std::vector<NameToken> tokens;
  forEachToken(text, [&](const NameToken& token) { tokens.push_back(token); });
  return tokens;
}

std::vector<NameToken> NameTagger::names(std::u16string_view text) {
  std::vector<NameToken> names;
  forEachToken(text, [&](const NameToken& token) {
    if (token.isPersonalName) names.push_back(token);
  });
  return names;
}

}  // namespace velquin

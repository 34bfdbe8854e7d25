// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/NameTagger.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/ubrk.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "library/detection/NameData.h"
#include "library/detection/TextFolding.h"

namespace velquin {
namespace {

using WordSet = std::unordered_set<std::u16string>;

// Titles written with a full stop after the abbreviation ("Sig." is the word
// "Sig" and then "."), and titles that stand as whole words.
const WordSet& dottedTitles() {
  static const WordSet set{u"sig", u"sigg", u"dott", u"dr", u"avv", u"ing", u"prof", u"geom", u"rag"};
  return set;
}
const WordSet& wordTitles() {
  static const WordSet set{u"sig.ra", u"dott.ssa", u"prof.ssa", u"mr", u"mrs", u"ms",
                           u"herr", u"frau", u"mme", u"mlle", u"dr"};
  return set;
}
const WordSet& particles() {
  static const WordSet set{u"de",  u"di",  u"da",  u"del", u"della", u"dei", u"degli", u"dal", u"van",
                           u"von", u"der", u"den", u"du",  u"le",    u"la",  u"dos",   u"das"};
  return set;
}
const WordSet& streetWords() {
  static const WordSet set{u"via",   u"viale",  u"piazza", u"corso", u"largo",
                           u"vicolo", u"street", u"road",  u"avenue"};
  return set;
}
const WordSet& companyForms() {
  static const WordSet set{u"s.r.l", u"s.p.a", u"srl", u"spa", u"s.n.c", u"s.a.s",
                           u"inc",   u"ltd",   u"llc", u"gmbh", u"corp"};
  return set;
}

bool isApostrophe(char16_t unit) { return unit == u'\'' || unit == u'\u2019'; }

enum class WordKind { other, part, capitalsPart, particle, title };

struct Word {
  std::int32_t start = 0;
  std::int32_t end = 0;
  // The word without an elided article before it and a possessive after it.
  std::int32_t coreStart = 0;
  std::int32_t coreEnd = 0;
  WordKind kind = WordKind::other;
  // For a title: where the title ends, its full stop included.
  std::int32_t titleEnd = 0;
  // A lower-case particle may only stand between two parts.
  bool capitalised = false;
  std::u16string folded;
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
      const std::u16string restFolded = foldedKey(rest);
      if (isTitle(restFolded, word.start + static_cast<std::int32_t>(apostrophe + 1), word.coreEnd, word)) {
        return word;
      }
      const LetterShape prefixShape = shapeOf(prefix);
      if (prefixShape.letters == prefix.size() && !prefixShape.firstUpper) {
        word.coreStart += static_cast<std::int32_t>(apostrophe + 1);
        core = rest;
      }
    }
    word.folded = foldedKey(core);
    if (word.coreStart == word.start && word.coreEnd == word.end &&
        isTitle(word.folded, word.coreStart, word.coreEnd, word)) {
      return word;
    }
    const LetterShape shape = shapeOf(core);
    word.capitalised = shape.firstUpper;
    if (particles().count(word.folded) != 0) {
      word.kind = WordKind::particle;
    } else if (shape.firstUpper && shape.letters >= 2 && shape.onlyLettersAndApostrophes) {
      word.kind = shape.allUpper ? WordKind::capitalsPart : WordKind::part;
    } else if (shape.firstUpper && companyForms().count(word.folded) != 0) {
      word.kind = WordKind::part;
    }
    return word;
  }

 private:
  // Whether `folded` is a title; sets the kind and the title's end.
  bool isTitle(const std::u16string& folded, std::int32_t start, std::int32_t end, Word& word) const {
    const bool fullStopAfter = static_cast<std::size_t>(end) < text_.size() && text_[end] == u'.';
    const bool dotted = (dottedTitles().count(folded) != 0 ||
                         (folded == u"m" && text_[start] == u'M')) && fullStopAfter;
    if (!dotted && wordTitles().count(folded) == 0) return false;
    word.kind = WordKind::title;
    word.titleEnd = fullStopAfter ? end + 1 : end;
    return true;
  }

  std::u16string_view text_;
};

std::vector<Word> wordsOf(std::u16string_view text) {
  std::vector<Word> words;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> iterator(
      icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
  UText* utext = utext_openUChars(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_SUCCESS(status) && iterator) iterator->setText(utext, status);
  if (U_SUCCESS(status) && iterator) {
    const WordClassifier classifier(text);
    std::int32_t start = iterator->first();
    for (std::int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next()) {
      if (iterator->getRuleStatus() < UBRK_WORD_NONE_LIMIT) continue;
      words.push_back(classifier.classify(start, end));
    }
  }
  utext_close(utext);
  return words;
}

class RunJudge {
 public:
  RunJudge(std::u16string_view text, const std::vector<Word>& words)
      : text_(text), words_(words), names_(NameData::shared()) {}

  // Whether words a and b (b right after a) join within a run.
  bool joined(std::size_t a, std::size_t b) const {
    const Word& first = words_[a];
    const Word& second = words_[b];
    if (first.coreEnd != first.end || second.coreStart != second.start) return false;
    const std::u16string_view between = text_.substr(first.end, second.start - first.end);
    return between == u" " || between == u"-";
  }

  bool isPart(std::size_t index) const {
    const WordKind kind = words_[index].kind;
    return kind == WordKind::part || kind == WordKind::capitalsPart;
  }

  // The range of the name within words [first, last], or nothing.
  std::optional<Utf16Range> nameIn(std::size_t first, std::size_t last) const {
    for (std::size_t i = first; i <= last; ++i) {
      if (words_[i].kind == WordKind::capitalsPart && !names_.isKnownName(coreOf(i))) return std::nullopt;
    }
    if (streetWords().count(words_[first].folded) != 0 || followsStreetWord(first)) return std::nullopt;
    if (companyForms().count(words_[last].folded) != 0 || isCompanyFormAfter(last)) return std::nullopt;
    if (hasTitleBefore(first)) return rangeOf(first, last);
    for (std::size_t i = first; i < last; ++i) {
      if (isPart(i) && names_.isGivenName(coreOf(i))) {
        std::size_t from = i;
        while (from > first && words_[from - 1].kind == WordKind::particle) --from;
        return rangeOf(from, last);
      }
    }
    if (last > first && names_.isGivenName(coreOf(last))) {
      std::size_t from = last - 1;
      if (!isPart(from) || !names_.isSurname(coreOf(from))) return std::nullopt;
      while (from > first && words_[from - 1].kind == WordKind::particle) --from;
      return rangeOf(from, last);
    }
    return std::nullopt;
  }

 private:
  std::u16string_view coreOf(std::size_t index) const {
    const Word& word = words_[index];
    return text_.substr(word.coreStart, word.coreEnd - word.coreStart);
  }

  Utf16Range rangeOf(std::size_t first, std::size_t last) const {
    return Utf16Range{words_[first].coreStart, words_[last].coreEnd};
  }

  bool hasTitleBefore(std::size_t first) const {
    if (first == 0 || words_[first - 1].kind != WordKind::title) return false;
    const Word& title = words_[first - 1];
    const std::u16string_view between = text_.substr(title.titleEnd, words_[first].start - title.titleEnd);
    return words_[first].coreStart == words_[first].start && (between.empty() || between == u" ");
  }

  bool followsStreetWord(std::size_t first) const {
    return first > 0 && text_.substr(words_[first - 1].end, words_[first].start - words_[first - 1].end) == u" " &&
           streetWords().count(words_[first - 1].folded) != 0;
  }

  bool isCompanyFormAfter(std::size_t last) const {
    if (last + 1 >= words_.size()) return false;
    const std::u16string_view between = text_.substr(words_[last].end, words_[last + 1].start - words_[last].end);
    return (between == u" " || between == u", ") && companyForms().count(words_[last + 1].folded) != 0;
  }

  std::u16string_view text_;
  const std::vector<Word>& words_;
  const NameData& names_;
};

}  // namespace

std::vector<NameToken> NameTagger::tokens(std::u16string_view text) {
  const std::vector<Word> words = wordsOf(text);
  const RunJudge judge(text, words);
  std::vector<NameToken> tokens;
  tokens.reserve(words.size());
  std::size_t index = 0;
  while (index < words.size()) {
    const Word& word = words[index];
    const bool startsRun = judge.isPart(index) ||
                           (word.kind == WordKind::particle && word.capitalised && index + 1 < words.size() &&
                            judge.joined(index, index + 1) && judge.isPart(index + 1));
    if (!startsRun) {
      tokens.push_back(NameToken{{word.start, word.end}, false});
      ++index;
      continue;
    }
    // The run: parts, with particles only where another part follows them.
    std::size_t last = index;
    std::size_t next = index;
    while (next + 1 < words.size() && judge.joined(next, next + 1)) {
      ++next;
      if (judge.isPart(next)) {
        last = next;
      } else if (words[next].kind != WordKind::particle) {
        break;
      }
    }
    if (!judge.isPart(last)) {
      tokens.push_back(NameToken{{word.start, word.end}, false});
      ++index;
      continue;
    }
    const std::optional<Utf16Range> name = judge.nameIn(index, last);
    for (std::size_t i = index; i <= last; ++i) {
      const Word& member = words[i];
      if (name && member.coreStart >= name->lowerBound && member.coreEnd <= name->upperBound) {
        if (member.coreStart == name->lowerBound) tokens.push_back(NameToken{*name, true});
        continue;
      }
      tokens.push_back(NameToken{{member.start, member.end}, false});
    }
    index = last + 1;
  }
  return tokens;
}

}  // namespace velquin

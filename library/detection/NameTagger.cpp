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

#include "library/detection/ContextWords.h"
#include "library/detection/LetterShape.h"
#include "library/detection/NameData.h"
#include "library/detection/TextFolding.h"

namespace velquin {
namespace {

bool isLineBreak(char16_t unit) {
  return unit == u'\n' || unit == u'\r' || unit == u'\v' || unit == u'\f' || unit == u'\u0085' ||
         unit == u'\u2028' || unit == u'\u2029';
}

// An ordinary word (a month, a weekday, a heading word) that is capitalised may
// be part of a name only beside evidence of one (promoteOrdinaryWords).
enum class WordKind : std::uint8_t { other, part, capitalsPart, particle, title, ordinary };

struct Word {
  std::int32_t start = 0;
  std::int32_t end = 0;
  // The word without an elided article before it and a possessive after it.
  std::int32_t coreStart = 0;
  std::int32_t coreEnd = 0;
  // For a title: where the title ends, its full stop included.
  std::int32_t titleEnd = 0;
  std::uint32_t traits = 0;
  WordKind kind = WordKind::other;
  bool capitalised = false;
  // A title in capitals ("MS", "DOTT") only stands before a name in capitals.
  bool capitalsTitle = false;

  bool isPart() const { return kind == WordKind::part || kind == WordKind::capitalsPart; }
  bool whole() const { return coreStart == start && coreEnd == end; }
};

// Two or more capitals and a small "s": the plural of an acronym ("APIs",
// "CRs", "URLs"), never a name.
bool isAcronymPlural(std::u16string_view word) {
  if (word.size() < 3 || word.back() != u's') return false;
  return std::all_of(word.begin(), word.end() - 1, [](char16_t unit) { return unit >= u'A' && unit <= u'Z'; });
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
      if (becomesTitle(contextRoles(rest), restStart, word)) return word;
      const LetterShape prefixShape = letterShapeOf(prefix);
      if (prefixShape.letters == prefix.size() && !prefixShape.firstUpper) {
        word.coreStart = restStart;
        core = rest;
      }
    }
    word.traits = contextRoles(core);
    if (word.whole() && becomesTitle(word.traits, word.coreStart, word)) return word;
    const LetterShape shape = letterShapeOf(core);
    word.capitalised = shape.firstUpper;
    if (isAcronymPlural(core)) return word;
    if ((word.traits & kParticle) != 0) {
      word.kind = WordKind::particle;
    } else if (shape.firstUpper && (word.traits & kOrdinary) != 0) {
      if (shape.letters >= 2 && shape.onlyLettersAndApostrophes && !shape.allUpper) word.kind = WordKind::ordinary;
    } else if (shape.firstUpper &&
               ((shape.letters >= 2 && shape.onlyLettersAndApostrophes) || (word.traits & kCompany) != 0)) {
      word.kind = shape.allUpper ? WordKind::capitalsPart : WordKind::part;
    }
    return word;
  }

 private:
  // Whether a word with `traits` starting at `start` (and ending at word.coreEnd)
  // is a title; if so, sets the kind and the title's end.
  bool becomesTitle(std::uint32_t traits, std::int32_t start, Word& word) const {
    const std::int32_t end = word.coreEnd;
    const bool fullStopAfter = static_cast<std::size_t>(end) < text_.size() && text_[end] == u'.';
    const bool initialM = end - start == 1 && text_[start] == u'M';
    const bool dotted = ((traits & kDottedTitle) != 0 || initialM) && fullStopAfter;
    if (!dotted && (traits & kWordTitle) == 0) return false;
    word.kind = WordKind::title;
    word.titleEnd = fullStopAfter ? end + 1 : end;
    const LetterShape shape = letterShapeOf(text_.substr(start, end - start));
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
        if (hasTrait(next, kNoSurname) && !introducedAsPerson(index, next)) break;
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

  bool hasTrait(std::size_t index, std::uint32_t trait) const { return (words_[index].traits & trait) != 0; }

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
    if (follows(first, kPlace, u" ") || isCodePair(first, last) || isMethodName(first, last)) return std::nullopt;
    if (hasTrait(last, kCompany | kFontStyle) || hasCompanyFormAfter(last)) return std::nullopt;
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

  // Whether the run [first, last] is two words joined by a hyphen.
  bool isHyphenPair(std::size_t first, std::size_t last) const {
    return last == first + 1 && between(first, last) == u"-";
  }

  // Two words of two capitals joined by a hyphen: a code or a pair of codes
  // ("AB-BA deadlock", "SY-TA"), as names in capitals are not written.
  bool isCodePair(std::size_t first, std::size_t last) const {
    if (!isHyphenPair(first, last)) return false;
    return std::all_of(words_.begin() + static_cast<std::ptrdiff_t>(first),
                       words_.begin() + static_cast<std::ptrdiff_t>(last) + 1, [](const Word& word) {
                         return word.kind == WordKind::capitalsPart && word.coreEnd - word.coreStart == 2;
                       });
  }

  // Two parts joined by a hyphen before a method word: a method named after two
  // people ("Miller-Rabin rounds", "Newton-Raphson iteration"), not a person.
  bool isMethodName(std::size_t first, std::size_t last) const {
    const std::size_t next = last + 1;
    if (!isHyphenPair(first, last) || next >= words_.size()) return false;
    return between(last, next) == u" " && hasTrait(next, kMethodWord);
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
  bool follows(std::size_t index, std::uint32_t trait, std::u16string_view separator) const {
    return index > 0 && words_[index].coreStart == words_[index].start && hasTrait(index - 1, trait) &&
           between(index - 1, index) == separator;
  }

  // "Nome: Mario", "Cognome:\tRossi", "Full-Name: Anna". A label joined by a
  // hyphen to a word that names no person's field names a thing
  // ("Upstream-Name: Boost", "Package-Name: GLib").
  bool followsLabel(std::size_t first) const {
    if (first == 0 || !hasTrait(first - 1, kNameLabel)) return false;
    const std::size_t label = first - 1;
    if (label > 0 && between(label - 1, label) == u"-" && !hasTrait(label - 1, kPersonField)) return false;
    const std::u16string_view gap = between(label, first);
    return gap.size() >= 2 && gap.size() <= 4 && gap[0] == u':' &&
           gap.find_first_not_of(u" \t", 1) == std::u16string_view::npos;
  }

  // Whether the run from `first` is shown to be a person before the word at
  // `next` could end it: a title, greeting or form label before it ("Dear Andy
  // Bridge", "Name: Adam Driver"), or an address in angle brackets right after
  // that word ("Andy Bridge <andy@example.com>").
  bool introducedAsPerson(std::size_t first, std::size_t next) const {
    if (hasTitleBefore(first) || hasTrait(first, kGreeting) || follows(first, kGreeting, u" ") ||
        followsLabel(first)) {
      return true;
    }
    constexpr std::size_t kAddressReach = 128;
    const std::u16string_view after = text_.substr(static_cast<std::size_t>(words_[next].end), kAddressReach);
    const std::size_t open = after.find_first_not_of(u' ');
    if (open == std::u16string_view::npos || after[open] != u'<') return false;
    const std::u16string_view bracket = after.substr(open, after.find(u'>', open) - open);
    return bracket.find(u'@') != std::u16string_view::npos &&
           std::none_of(bracket.begin(), bracket.end(), isLineBreak);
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

// Makes the capitalised ordinary words of one line that stand beside evidence of
// a name into name parts; the rest stay ordinary words, so an ordinary word
// alone is never a name. The evidence, each across one space:
//   - one or two name parts before it, when the word ends the run of
//     capitalised words (not "Andrew File System"), is no call in code ("Like
//     Add()") and is a surname there: a known name after a known given name
//     ("Luca Maggio", "Brian May"; not "Max Error"), any word after parts that a
//     title or greeting introduces ("prof. Ottavio Marzo", "Gentile Anna
//     Sabato"), or the full name of a month or weekday after one or two known
//     given names ("Marco Aprile", "Anna Maria Sabato", "Lucia Mercoledi");
//   - a title or greeting before it, when a known name follows it ("sig.
//     Sabato Esposito", "Dear May Smith"; not "M. Date Format");
//   - a known surname after it, when the word is a known given name that does
//     not open the line or a sentence ("Sabato Esposito"; not "Fix Keith", "Add
//     French translation").
// A neighbour that is a month name proves nothing ("Thu Jan 20").
void promoteOrdinaryWords(std::u16string_view text, std::vector<Word>& words) {
  const NameData& names = NameData::shared();
  const auto core = [&](const Word& word) { return text.substr(word.coreStart, word.coreEnd - word.coreStart); };
  const auto spaced = [&](std::size_t a, std::size_t b) {
    return words[a].coreEnd == words[a].end && words[b].coreStart == words[b].start &&
           text.substr(words[a].end, words[b].start - words[a].end) == u" ";
  };
  const auto namePart = [&](std::size_t index) {
    return words[index].kind == WordKind::part && (words[index].traits & kMonth) == 0;
  };
  // A title or greeting at `a` right before word `b`.
  const auto introducesName = [&](std::size_t a, std::size_t b) {
    const Word& title = words[a];
    if (title.kind == WordKind::title) {
      return title.titleEnd == words[b].start || text.substr(title.titleEnd, words[b].start - title.titleEnd) == u" ";
    }
    return (title.traits & kGreeting) != 0 && spaced(a, b);
  };
  // The first word of the line or of a sentence, list item or bracket, where
  // any word is capitalised ("Add French translation").
  const auto opensSentence = [&](std::size_t index) {
    if (index == 0) return true;
    const std::u16string_view gap = text.substr(words[index - 1].end, words[index].start - words[index - 1].end);
    return gap.find_first_of(u".!?:;*-([\u2022") != std::u16string_view::npos;
  };
  const auto givenName = [&](std::size_t index) {
    return namePart(index) && (words[index].traits & kGreeting) == 0 && names.isGivenName(core(words[index]));
  };
  // The one or two spaced name parts right before `index` (a greeting aside):
  // the index of the first, or nothing.
  const auto partsBefore = [&](std::size_t index) -> std::optional<std::size_t> {
    if (index == 0 || !spaced(index - 1, index) || !namePart(index - 1)) return std::nullopt;
    const bool second = index >= 2 && spaced(index - 2, index - 1) && namePart(index - 2) &&
                        (words[index - 2].traits & kGreeting) == 0;
    return second ? index - 2 : index - 1;
  };
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i].kind != WordKind::ordinary) continue;
    const std::u16string_view word = core(words[i]);
    const bool partAfter = i + 1 < words.size() && spaced(i, i + 1) && namePart(i + 1);
    bool promoted = partAfter && !opensSentence(i) && names.isGivenName(word) && names.isSurname(core(words[i + 1]));
    const std::optional<std::size_t> first = partsBefore(i);
    if (first && !promoted) {
      const bool endsRun = !partAfter && !(i + 1 < words.size() && spaced(i, i + 1) &&
                                           words[i + 1].kind == WordKind::ordinary);
      const bool call = words[i].end < static_cast<std::int32_t>(text.size()) && text[words[i].end] == u'(';
      const bool introduced = *first > 0 && introducesName(*first - 1, *first);
      const bool afterGivenNames = givenName(i - 1) && (*first == i - 1 || givenName(*first));
      const bool calendarName = (words[i].traits & kCalendarName) != 0;
      const bool surname = introduced || (names.isKnownName(word) && givenName(i - 1)) ||
                           (calendarName && afterGivenNames);
      promoted = endsRun && !call && surname;
    }
    if (i > 0 && !promoted) promoted = introducesName(i - 1, i) && partAfter && names.isKnownName(core(words[i + 1]));
    words[i].kind = promoted ? WordKind::part : WordKind::other;
  }
}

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
      promoteOrdinaryWords(text, line);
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

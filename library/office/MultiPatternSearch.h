// SPDX-License-Identifier: GPL-3.0-or-later
// Finds many patterns in one pass over a text (Aho-Corasick), so the cost of a search
// grows with the text and the matches, not with the number of patterns.
//
// findAll() reports leftmost-longest, non-overlapping matches in text order: scanning
// from the left, the earliest position where any pattern starts wins, and among the
// patterns starting there the longest; the scan resumes after it. containsAny() stops
// at the first match. A Stream is containsAny() fed one symbol at a time, for a text
// made as it is read. Patterns are compared symbol by symbol (no normalisation, case
// matters); empty patterns never match; a pattern listed twice reports its first index.
//
// Symbols are bytes (char) or UTF-16 code units (char16_t). Built once, then only read:
// a search may run from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace velquin {

template <typename Symbol>
class MultiPatternSearch {
 public:
  struct Match {
    std::size_t start = 0;
    std::size_t length = 0;
    std::size_t pattern = 0;  // index into the patterns given

    friend bool operator==(const Match&, const Match&) = default;
  };

  explicit MultiPatternSearch(const std::vector<std::basic_string<Symbol>>& patterns);

  std::vector<Match> findAll(std::basic_string_view<Symbol> text) const;
  bool containsAny(std::basic_string_view<Symbol> text) const;

  class Stream {
   public:
    explicit Stream(const MultiPatternSearch& search) : search_(search) {}
    // Reads the next symbols; true when a pattern ends with one of them.
    bool feed(std::basic_string_view<Symbol> symbols);

   private:
    const MultiPatternSearch& search_;
    std::int32_t state_ = 0;  // a State
  };

 private:
  using State = std::int32_t;
  static constexpr std::size_t kAlphabet = std::size_t{1} << (8 * sizeof(Symbol));

  static std::size_t index(Symbol symbol) {
    return static_cast<std::size_t>(static_cast<std::make_unsigned_t<Symbol>>(symbol));
  }
  State child(State state, Symbol symbol) const;
  State step(State state, Symbol symbol) const;

  std::vector<State> rootNext_;          // kAlphabet entries: the root's transitions
  std::vector<std::uint32_t> edgeStart_;  // per state, into edgeSymbol_/edgeTarget_
  std::vector<Symbol> edgeSymbol_;        // sorted within each state
  std::vector<State> edgeTarget_;
  std::vector<State> fail_;
  std::vector<State> output_;             // nearest accepting state on the fail chain, or -1
  std::vector<std::int32_t> pattern_;     // pattern accepted at the state, or -1
  std::vector<std::uint32_t> depth_;
};

extern template class MultiPatternSearch<char>;
extern template class MultiPatternSearch<char16_t>;

}  // namespace velquin

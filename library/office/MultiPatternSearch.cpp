// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/MultiPatternSearch.h"

#include <algorithm>
#include <deque>

namespace velquin {

// State 0 is the root, whose transitions are a full kAlphabet table in rootNext_; every other
// state keeps only its own edges, laid out by parent below.
template <typename Symbol>
MultiPatternSearch<Symbol>::MultiPatternSearch(const std::vector<std::basic_string<Symbol>>& patterns)
    : rootNext_(kAlphabet, 0) {
  // The trie is built from the patterns in sorted order: each pattern shares its
  // longest common prefix with the one before, whose path of states is kept, so no
  // edge ever has to be looked up, and every state's edges come out in symbol order.
  std::vector<std::size_t> sorted(patterns.size());
  for (std::size_t p = 0; p < sorted.size(); ++p) sorted[p] = p;
  // stable_sort keeps equal patterns in their given order, so the first of duplicates reaches the
  // accepting state first.
  std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) { return patterns[a] < patterns[b]; });

  struct Edge {
    State parent;
    State child;
    Symbol symbol;
  };
  std::vector<Edge> edges;
  pattern_.push_back(-1);
  depth_.push_back(0);
  std::vector<State> path{0};  // path[d]: the state after the first d symbols of `previous`
  const std::basic_string<Symbol>* previous = nullptr;
  for (std::size_t p : sorted) {
    const auto& pattern = patterns[p];
    // Empty patterns add no state and do not become previous.
    if (pattern.empty()) continue;
    std::size_t common = 0;
    if (previous != nullptr) {
      const std::size_t limit = std::min(previous->size(), pattern.size());
      while (common < limit && (*previous)[common] == pattern[common]) ++common;
    }
    // Example: after "abc", "abd" shares 2 symbols, so path keeps root, a and ab, and only the
    // state after d is new; "ab" then "abc" shares all of "ab".
    path.resize(common + 1);
    for (std::size_t d = common; d < pattern.size(); ++d) {
      const State parent = path.back();
      const State child = static_cast<State>(pattern_.size());
      pattern_.push_back(-1);
      depth_.push_back(static_cast<std::uint32_t>(d + 1));
      if (parent == 0) {
        rootNext_[index(pattern[d])] = child;
      } else {
        edges.push_back({parent, child, pattern[d]});
      }
      path.push_back(child);
    }
    const State accepting = path.back();
    // A state that already accepts keeps its pattern, so a duplicate reports the index it was
    // first given.
    if (pattern_[static_cast<std::size_t>(accepting)] < 0) pattern_[static_cast<std::size_t>(accepting)] = static_cast<std::int32_t>(p);
    previous = &pattern;
  }

  // Edges grouped by parent (stable, so each group stays in symbol order).
  const std::size_t states = pattern_.size();
  edgeStart_.assign(states + 1, 0);
  // Counting sort: each edge counts at its parent plus one, and the running sums make
  // edgeStart_[s] the first slot of state s and edgeStart_[s+1] its end. Example with four states
  // and parents 1, 1, 3: counts 0,0,2,0,1 become 0,0,2,2,3.
  for (const Edge& edge : edges) ++edgeStart_[static_cast<std::size_t>(edge.parent) + 1];
  for (std::size_t s = 0; s < states; ++s) edgeStart_[s + 1] += edgeStart_[s];
  edgeSymbol_.resize(edges.size());
  edgeTarget_.resize(edges.size());
  std::vector<std::uint32_t> next(edgeStart_.begin(), edgeStart_.end() - 1);
  for (const Edge& edge : edges) {
    const std::uint32_t at = next[static_cast<std::size_t>(edge.parent)]++;
    edgeSymbol_[at] = edge.symbol;
    edgeTarget_[at] = edge.child;
  }
  // Swapping with an empty vector frees the build list's memory.
  std::vector<Edge>().swap(edges);

  fail_.assign(states, 0);
  output_.assign(states, -1);
  std::deque<State> queue;
  // Depth-1 states keep fail 0 and output -1 from the assigns above and seed the queue;
  // breadth-first order sets each state's fail link before any deeper state needs it.
  for (std::size_t c = 0; c < kAlphabet; ++c) {
    if (rootNext_[c] != 0) queue.push_back(rootNext_[c]);
  }
  while (!queue.empty()) {
    const State state = queue.front();
    queue.pop_front();
    for (std::uint32_t e = edgeStart_[static_cast<std::size_t>(state)]; e < edgeStart_[static_cast<std::size_t>(state) + 1]; ++e) {
      const State next = edgeTarget_[e];
      // The fallback is found by following the parent's fail link with the same symbol, giving the
      // longest proper suffix that is still a trie path.
      const State fallback = step(fail_[static_cast<std::size_t>(state)], edgeSymbol_[e]);
      fail_[static_cast<std::size_t>(next)] = fallback;
      // Output jumps to the nearest accepting state on the fail chain, so reporting never walks
      // through states that accept nothing.
      output_[static_cast<std::size_t>(next)] =
          pattern_[static_cast<std::size_t>(fallback)] >= 0 ? fallback : output_[static_cast<std::size_t>(fallback)];
      queue.push_back(next);
    }
  }
}

// Binary search among the state's edges, sorted by unsigned symbol value; -1 when the state has no
// edge for the symbol.
template <typename Symbol>
typename MultiPatternSearch<Symbol>::State MultiPatternSearch<Symbol>::child(State state, Symbol symbol) const {
  const auto begin = edgeSymbol_.begin() + edgeStart_[static_cast<std::size_t>(state)];
  const auto end = edgeSymbol_.begin() + edgeStart_[static_cast<std::size_t>(state) + 1];
  const auto found = std::lower_bound(begin, end, symbol, [](Symbol a, Symbol b) { return index(a) < index(b); });
  if (found == end || *found != symbol) return -1;
  return edgeTarget_[static_cast<std::size_t>(found - edgeSymbol_.begin())];
}

template <typename Symbol>
typename MultiPatternSearch<Symbol>::State MultiPatternSearch<Symbol>::step(State state, Symbol symbol) const {
  // Falls back along fail links until a state has the edge; the root always answers from its
  // table, 0 meaning no pattern starts with the symbol.
  while (state != 0) {
    const State next = child(state, symbol);
    if (next >= 0) return next;
    state = fail_[static_cast<std::size_t>(state)];
  }
  return rootNext_[index(symbol)];
}

template <typename Symbol>
std::vector<typename MultiPatternSearch<Symbol>::Match> MultiPatternSearch<Symbol>::findAll(
    std::basic_string_view<Symbol> text) const {
  std::vector<Match> candidates;
  State state = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    state = step(state, text[i]);
    // Each match found here ends at i: the state's own pattern first, then every shorter pattern
    // ending here through output links. The root never accepts, so output -1 ends the loop.
    State accepting = pattern_[static_cast<std::size_t>(state)] >= 0 ? state : output_[static_cast<std::size_t>(state)];
    while (accepting > 0) {
      const std::size_t length = depth_[static_cast<std::size_t>(accepting)];
      candidates.push_back({i + 1 - length, length, static_cast<std::size_t>(pattern_[static_cast<std::size_t>(accepting)])});
      accepting = output_[static_cast<std::size_t>(accepting)];
    }
  }
  // Example: patterns "ab", "abc" and "bcd" in "abcd" give candidates at 0 of lengths 2 and 3 and
  // at 1 of length 3; sorted, "abc" is kept and both others start before 3.
  std::sort(candidates.begin(), candidates.end(), [](const Match& a, const Match& b) {
    return a.start != b.start ? a.start < b.start : a.length > b.length;
  });
  std::vector<Match> chosen;
  std::size_t resume = 0;
  for (const Match& match : candidates) {
    if (match.start < resume) continue;
    chosen.push_back(match);
    resume = match.start + match.length;
  }
  return chosen;
}

template <typename Symbol>
bool MultiPatternSearch<Symbol>::containsAny(std::basic_string_view<Symbol> text) const {
  // A fresh Stream starts at the root, so this is one feed over the whole text.
  return Stream(*this).feed(text);
}

template <typename Symbol>
bool MultiPatternSearch<Symbol>::Stream::feed(std::basic_string_view<Symbol> symbols) {
  for (Symbol symbol : symbols) {
    state_ = search_.step(state_, symbol);
    const auto at = static_cast<std::size_t>(state_);
    // state_ persists between calls, so a pattern split across two feeds is still found. output_
    // is -1 or an accepting state, never the root, so > 0 means some suffix is a pattern.
    if (search_.pattern_[at] >= 0 || search_.output_[at] > 0) return true;
  }
  return false;
}

// The template is defined only here, so only these two symbol types can be used.
template class MultiPatternSearch<char>;
template class MultiPatternSearch<char16_t>;

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/MultiPatternSearch.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace velquin {

template <typename Symbol>
MultiPatternSearch<Symbol>::MultiPatternSearch(const std::vector<std::basic_string<Symbol>>& patterns)
    : rootNext_(kAlphabet, 0) {
  // Trie first, edges kept per state while building, then packed.
  std::vector<std::vector<std::pair<Symbol, State>>> edges(1);
  pattern_.push_back(-1);
  depth_.push_back(0);
  for (std::size_t p = 0; p < patterns.size(); ++p) {
    const auto& pattern = patterns[p];
    if (pattern.empty()) continue;
    State state = 0;
    for (Symbol symbol : pattern) {
      State next = -1;
      if (state == 0) {
        next = rootNext_[index(symbol)];
        if (next == 0) next = -1;
      } else {
        for (const auto& [s, target] : edges[static_cast<std::size_t>(state)]) {
          if (s == symbol) {
            next = target;
            break;
          }
        }
      }
      if (next < 0) {
        next = static_cast<State>(edges.size());
        edges.emplace_back();
        pattern_.push_back(-1);
        depth_.push_back(depth_[static_cast<std::size_t>(state)] + 1);
        if (state == 0) {
          rootNext_[index(symbol)] = next;
        } else {
          edges[static_cast<std::size_t>(state)].push_back({symbol, next});
        }
      }
      state = next;
    }
    if (pattern_[static_cast<std::size_t>(state)] < 0) pattern_[static_cast<std::size_t>(state)] = static_cast<std::int32_t>(p);
  }

  const std::size_t states = edges.size();
  edgeStart_.assign(states + 1, 0);
  for (std::size_t s = 0; s < states; ++s) {
    auto& list = edges[s];
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
      return index(a.first) < index(b.first);
    });
    edgeStart_[s + 1] = edgeStart_[s] + static_cast<std::uint32_t>(list.size());
  }
  edgeSymbol_.reserve(edgeStart_[states]);
  edgeTarget_.reserve(edgeStart_[states]);
  for (auto& list : edges) {
    for (const auto& [symbol, target] : list) {
      edgeSymbol_.push_back(symbol);
      edgeTarget_.push_back(target);
    }
    std::vector<std::pair<Symbol, State>>().swap(list);
  }
  edges.clear();
  edges.shrink_to_fit();

  fail_.assign(states, 0);
  output_.assign(states, -1);
  std::deque<State> queue;
  for (std::size_t c = 0; c < kAlphabet; ++c) {
    if (rootNext_[c] != 0) queue.push_back(rootNext_[c]);
  }
  while (!queue.empty()) {
    const State state = queue.front();
    queue.pop_front();
    for (std::uint32_t e = edgeStart_[static_cast<std::size_t>(state)]; e < edgeStart_[static_cast<std::size_t>(state) + 1]; ++e) {
      const State next = edgeTarget_[e];
      const State fallback = step(fail_[static_cast<std::size_t>(state)], edgeSymbol_[e]);
      fail_[static_cast<std::size_t>(next)] = fallback;
      output_[static_cast<std::size_t>(next)] =
          pattern_[static_cast<std::size_t>(fallback)] >= 0 ? fallback : output_[static_cast<std::size_t>(fallback)];
      queue.push_back(next);
    }
  }
}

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
    State accepting = pattern_[static_cast<std::size_t>(state)] >= 0 ? state : output_[static_cast<std::size_t>(state)];
    while (accepting > 0) {
      const std::size_t length = depth_[static_cast<std::size_t>(accepting)];
      candidates.push_back({i + 1 - length, length, static_cast<std::size_t>(pattern_[static_cast<std::size_t>(accepting)])});
      accepting = output_[static_cast<std::size_t>(accepting)];
    }
  }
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
  State state = 0;
  for (Symbol symbol : text) {
    state = step(state, symbol);
    if (pattern_[static_cast<std::size_t>(state)] >= 0 || output_[static_cast<std::size_t>(state)] > 0) return true;
  }
  return false;
}

template class MultiPatternSearch<char>;
template class MultiPatternSearch<char16_t>;

}  // namespace velquin

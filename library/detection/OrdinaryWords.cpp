// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/OrdinaryWords.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "library/detection/TextFolding.h"

namespace velquin {
namespace {

// Every listed entry is at most this many units long, so a longer word can be rejected before any
// folding, and this also sizes the ASCII buffer below.
constexpr std::size_t kLongestWord = 12;

// Folded forms, at most kLongestWord units; sorted once.
const std::vector<std::u16string_view>& ordinaryWords() {
  // The list is built on the first call and kept in a function-local static, whose initialisation
  // C++ runs once even under concurrent first calls. The views point at string literals, so they
  // stay valid for the whole program.
  static const std::vector<std::u16string_view> words = [] {
    std::vector<std::u16string_view> list = {
        // Months and weekdays, English and Italian, with abbreviations.
        u"january", u"february", u"march", u"april", u"may", u"june", u"july", u"august", u"september",
        u"october", u"november", u"december", u"feb", u"mar", u"apr", u"jun", u"jul", u"aug", u"sep",
        u"sept", u"oct", u"nov", u"dec", u"gennaio", u"febbraio", u"marzo", u"aprile", u"maggio", u"giugno",
        u"luglio", u"agosto", u"settembre", u"ottobre", u"dicembre", u"gen", u"mag", u"giu", u"lug", u"ago",
        u"set", u"ott", u"dic", u"monday", u"tuesday", u"wednesday", u"thursday", u"friday", u"saturday",
        u"sunday", u"mon", u"tue", u"tues", u"wed", u"thu", u"thur", u"thurs", u"fri", u"sat", u"sun",
        u"lunedi", u"martedi", u"mercoledi", u"giovedi", u"venerdi", u"sabato", u"lun", u"mer",
        u"gio", u"ven", u"sab", u"dom",
        // English words that stand capitalised in headings, buttons, labels and lists.
        u"about", u"add", u"added", u"address", u"all", u"also", u"and", u"any", u"apply", u"author",
        u"authors", u"back", u"bug", u"bugs", u"build", u"cancel", u"change", u"changed", u"changes",
        u"chapter", u"check", u"close", u"contact", u"contacts", u"contents", u"copy", u"copying",
        u"copyright", u"date", u"default", u"delete", u"description", u"details", u"disclaimer", u"done",
        u"download", u"edit", u"email", u"error", u"example", u"examples", u"file", u"files", u"fix", u"fixed",
        u"fixes", u"for", u"free", u"from", u"general", u"help", u"home", u"how", u"improve", u"improved",
        u"index", u"info", u"install", u"introduction", u"license", u"licence", u"licensed", u"manual",
        u"merge", u"merged", u"new", u"news", u"next", u"note", u"notes", u"notice", u"open", u"options",
        u"page", u"patch", u"phone", u"please", u"previous", u"print", u"public", u"read", u"release",
        u"released", u"remove", u"removed", u"rename", u"renamed", u"reply", u"report", u"reported",
        u"reviewed", u"save", u"search", u"section", u"see", u"send", u"sent", u"settings", u"signed",
        u"software", u"subject", u"summary", u"support", u"table", u"tel", u"test", u"tested", u"tests",
        u"thanks", u"the", u"this", u"update", u"updated", u"updates", u"usage", u"use", u"version", u"view",
        u"warning", u"what", u"when", u"where", u"with", u"without", u"yes",
        // Italian words that stand capitalised in headings, buttons, labels and letters.
        u"allegati", u"allegato", u"annulla", u"apri", u"attenzione", u"avviso", u"chiudi", u"codice",
        u"contatti", u"contatto", u"cordiali", u"data", u"distinti", u"elimina", u"firma", u"grazie",
        u"indirizzo", u"inviato", u"luogo", u"modifica", u"nota", u"numero", u"oggetto", u"pagina", u"saluti",
        u"salva", u"telefono",
    };
    // binary_search below needs the same ordering it compares with. Both this sort and that search
    // use the default < on u16string_view, which orders by code unit.
    std::sort(list.begin(), list.end());
    return list;
  }();
  return words;
}

}  // namespace

bool isOrdinaryWord(std::u16string_view word) {
  // This check also keeps the loop inside the fixed array: a 13-unit word would otherwise write
  // past `ascii`.
  if (word.size() > kLongestWord) return false;
  const std::vector<std::u16string_view>& words = ordinaryWords();
  // ASCII words are folded in place, without allocating.
  std::array<char16_t, kLongestWord> ascii{};
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char16_t unit = word[i];
    // Any non-ASCII unit sends the whole word through foldedKey, which allocates, and the partly
    // filled buffer is dropped. A match then rests on foldedKey producing the same form as the
    // listed entries.
    if (unit >= 0x80) {
      const std::u16string folded = foldedKey(word);
      return std::binary_search(words.begin(), words.end(), std::u16string_view(folded));
    }
    // Only A–Z are lowered, by adding 32 ('T' 0x54 becomes 't' 0x74, so "Thu" becomes "thu").
    // Every other ASCII unit, such as a digit or ".", is kept as it is and matches no entry.
    ascii[i] = unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
  }
  // The view spans just word.size() units, so the unused zeros at the end of the array are never
  // compared. An empty word gives an empty view, which no entry equals.
  return std::binary_search(words.begin(), words.end(), std::u16string_view(ascii.data(), word.size()));
}

}  // namespace velquin

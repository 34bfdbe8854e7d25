// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/ContextWords.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "library/detection/TextFolding.h"

namespace velquin {
namespace {

// Pairs one ContextRole bit with the folded words that carry it; table() merges every list into
// one lookup, so neither the order of the lists nor the order of words within a list matters.
struct RoleList {
  std::uint32_t role;
  std::initializer_list<std::u16string_view> words;
};

// Every word in its folded form (small letters, no accents). A word listed
// under several roles has them all.
const RoleList kRoleLists[] = {
    // "wa" is the host of WhatsApp's links to a number ("wa.me/393331234567").
    {kPhoneWord,
     {u"tel", u"telefono", u"telefoni", u"telefonico", u"telefonare", u"telephone", u"phone", u"phones",
      u"cel", u"cell", u"cellulare", u"cellphone", u"cellular", u"mobile", u"mobil", u"fax", u"whatsapp", u"wa",
      u"sms", u"chiama", u"chiamare", u"chiamami", u"chiamaci", u"chiamata", u"call", u"caller", u"callback",
      u"contatto", u"contatti", u"contattare", u"contattaci", u"contact", u"contacts", u"recapito",
      u"recapiti", u"numero", u"centralino", u"hotline", u"landline", u"tlf", u"ph", u"mob", u"handy",
      u"telefon", u"telefonnummer", u"mobilnummer", u"mobiltelefon", u"festnetz", u"natel", u"telefoon",
      u"mobiel", u"movil", u"celular", u"telemovel"}},
    {kCodeLabel,
     {u"art", u"articolo", u"build", u"cap", u"cliente", u"cod", u"codice", u"fattura", u"id", u"invoice",
      u"isbn", u"issn", u"lotto", u"matricola", u"order", u"ordine", u"pratica", u"prot", u"protocollo",
      u"ref", u"release", u"rev", u"revision", u"rif", u"riferimento", u"ver", u"version", u"versione",
      u"zip"}},
    {kNumberLabel, {u"n", u"no", u"nr", u"num"}},
    {kCodeNumberWord, {u"numero"}},
    {kMonth,
     {u"jan", u"january", u"feb", u"february", u"mar", u"march", u"apr", u"april", u"may", u"jun", u"june",
      u"jul", u"july", u"aug", u"august", u"sep", u"sept", u"september", u"oct", u"october", u"nov",
      u"november", u"dec", u"december", u"gen", u"gennaio", u"febbraio", u"marzo", u"aprile", u"mag",
      u"maggio", u"giu", u"giugno", u"lug", u"luglio", u"ago", u"agosto", u"set", u"settembre", u"ott",
      u"ottobre", u"dicembre", u"dic"}},
    // Full names only: an abbreviation ("Mar", "Set") is no surname.
    {kCalendarName,
     {u"january", u"february", u"march", u"april", u"june", u"july", u"august", u"september", u"october",
      u"november", u"december", u"gennaio", u"febbraio", u"marzo", u"aprile", u"maggio", u"giugno", u"luglio",
      u"agosto", u"settembre", u"ottobre", u"novembre", u"dicembre", u"monday", u"tuesday", u"wednesday",
      u"thursday", u"friday", u"saturday", u"sunday", u"lunedi", u"martedi", u"mercoledi", u"giovedi",
      u"venerdi", u"sabato", u"domenica"}},
    // Endings of file names that are no top-level domain.
    {kFileEnding,
     {u"bz2", u"cfg", u"conf", u"cpp", u"css", u"csv", u"doc", u"docx", u"eml", u"gif", u"gmo", u"gz",
      u"header", u"hpp", u"htm", u"html", u"ini", u"jpeg", u"jpg", u"json", u"log", u"odt", u"pdf", u"png",
      u"po", u"pot", u"ppt", u"pptx", u"rtf", u"svg", u"tar", u"tgz", u"toml", u"txt", u"vcf", u"xls",
      u"xlsx", u"xml", u"xz", u"yaml", u"yml"}},
    {kCardBrand,
     {u"visa", u"mastercard", u"mc", u"amex", u"maestro", u"diners", u"discover", u"jcb", u"unionpay", u"postepay",
      u"carta", u"carte", u"card", u"cards", u"pay", u"payment", u"payments", u"pagamento", u"pagamenti"}},
    {kRecordSegment, {u"testcase", u"feature"}},
    {kLocaleModifier,
     {u"abegede", u"arab", u"boldquot", u"cyrillic", u"cyrl", u"deva", u"devanagari", u"euro", u"hans",
      u"hant", u"ijekavian", u"ijekavianlatin", u"iqtelif", u"latin", u"latn", u"quot", u"saaho", u"shaw",
      u"valencia"}},
    {kDottedTitle, {u"sig", u"sigg", u"dott", u"avv", u"ing", u"prof", u"geom", u"rag", u"dr"}},
    {kWordTitle,
     {u"dr", u"sig.ra", u"sig.ri", u"dott.ssa", u"prof.ssa", u"spett.le", u"mr", u"mrs", u"ms", u"herr",
      u"frau", u"mme", u"mlle", u"miss", u"sir"}},
    {kParticle,
     {u"de", u"di", u"da", u"del", u"della", u"dei", u"degli", u"dal", u"van", u"von", u"der", u"den", u"du",
      u"le", u"la", u"dos", u"das"}},
    // Streets and squares, stations, the saints of place names ("San Giovanni
    // Rotondo") and institutions named after people ("Aeroporto Marco Polo").
    {kPlace,
     {u"via", u"viale", u"piazza", u"piazzale", u"corso", u"largo", u"vicolo", u"street", u"road", u"avenue",
      u"lane", u"drive", u"square", u"station", u"stazione", u"san", u"santa", u"sant", u"santo", u"st", u"saint",
      u"aeroporto", u"airport", u"ospedale", u"hospital", u"teatro", u"theatre", u"stadio", u"stadium",
      u"museo", u"museum", u"liceo", u"istituto", u"scuola", u"school", u"college", u"universita",
      u"university", u"fondazione", u"foundation", u"hotel"}},
    {kCompany,
     {u"s.r.l", u"s.p.a", u"srl", u"spa", u"s.n.c", u"s.a.s", u"inc", u"ltd", u"llc", u"gmbh", u"corp"}},
    // Words that stand capitalised after a given name in the names of systems,
    // bodies, places and parts ("Arch Linux", "Rome Convention", "Link Time
    // Optimization"), none of them a surname in the name lists.
    {kNoSurname,
     {u"linux", u"unix", u"debian", u"ubuntu", u"python", u"institute", u"laboratory", u"laboratories",
      u"labs", u"contributors", u"team", u"group", u"committee", u"corporation", u"convention", u"project", u"bridge",
      u"island", u"islands", u"kit", u"toolkit", u"library", u"compiler", u"interface", u"protocol",
      u"register", u"control", u"struct", u"tags", u"endian", u"lifetime", u"devel", u"server", u"driver",
      u"algorithm", u"optimization", u"information", u"format", u"filter", u"profile", u"extensions",
      u"module", u"processor", u"keyboard", u"buffer", u"architecture", u"notification", u"enumerator",
      u"channel", u"status", u"types", u"language", u"system", u"systems", u"time", u"instruments",
      u"international", u"finance", u"facility", u"hints", u"camera", u"wireless", u"rapids", u"adult",
      u"standard", u"technical", u"development", u"coordinate", u"ordering", u"correctness",
      u"propagation", u"simulation", u"probability", u"effect", u"central", u"web", u"number"}},
    {kMethodWord,
     {u"method", u"methods", u"iteration", u"iterations", u"algorithm", u"transform", u"dithering",
      u"probabilistic", u"primality", u"rounds", u"curve", u"multistep", u"test", u"tests", u"constant",
      u"constants", u"projection", u"function"}},
    {kFontStyle, {u"regular", u"bold", u"italic", u"oblique", u"condensed", u"semibold", u"extralight"}},
    {kGreeting,
     {u"ciao", u"caro", u"cara", u"gentile", u"gentilissimo", u"gentilissima", u"egregio", u"dear", u"hi",
      u"hello"}},
    {kNameLabel, {u"nome", u"cognome", u"name", u"surname"}},
    {kPersonField,
     {u"first", u"last", u"full", u"given", u"family", u"middle", u"display", u"real", u"user", u"contact",
      u"author", u"sender", u"customer", u"client", u"person"}},
    {kCompanyJoiner, {u"c", u"co"}},
    // Months and weekdays, English and Italian, with abbreviations, leaving out
    // those that are also common given names ("Jan", "Domenica"); then words
    // that stand capitalised in headings, buttons, labels, lists and letters,
    // greetings and salutations among them ("Felice Anno Nuovo", "Spett.le Cliente").
    {kOrdinary,
     {u"january", u"february", u"march", u"april", u"may", u"june", u"july", u"august", u"september",
      u"october", u"november", u"december", u"feb", u"mar", u"apr", u"jun", u"jul", u"aug", u"sep",
      u"sept", u"oct", u"nov", u"dec", u"gennaio", u"febbraio", u"marzo", u"aprile", u"maggio", u"giugno",
      u"luglio", u"agosto", u"settembre", u"ottobre", u"dicembre", u"gen", u"mag", u"giu", u"lug", u"ago",
      u"set", u"ott", u"dic", u"monday", u"tuesday", u"wednesday", u"thursday", u"friday", u"saturday",
      u"sunday", u"mon", u"tue", u"tues", u"wed", u"thu", u"thur", u"thurs", u"fri", u"sat", u"sun",
      u"lunedi", u"martedi", u"mercoledi", u"giovedi", u"venerdi", u"sabato", u"lun", u"mer", u"gio",
      u"ven", u"sab", u"dom",
      u"about", u"add", u"added", u"address", u"all", u"also", u"and", u"any", u"apply", u"author", u"authored",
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
      u"allegati", u"allegato", u"annulla", u"apri", u"attenzione", u"avviso", u"chiudi", u"codice",
      u"contatti", u"contatto", u"cordiali", u"data", u"distinti", u"elimina", u"firma", u"grazie",
      u"indirizzo", u"inviato", u"luogo", u"modifica", u"nota", u"numero", u"oggetto", u"pagina", u"saluti",
      u"salva", u"telefono",
      u"anno", u"auguri", u"christmas", u"cliente", u"clienti", u"feste", u"nuovo"}},
};

// contextRoles gives 0 for any word longer than this and folds ASCII words into an array of this
// size, so a listed word longer than 16 units could never be found.
constexpr std::size_t kLongestWord = 16;

// One distinct word, with the union of the role bits of all the lists that name it.
struct Entry {
  std::u16string_view word;
  std::uint32_t roles;
};

// The lists merged into one table sorted by word, built once per process.
const std::vector<Entry>& table() {
  // The function-local static is built on the first call and, by the C++ rules, only once even
  // across threads; its views point into string literals, which live as long as the program.
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> merged;
    for (const RoleList& list : kRoleLists) {
      for (std::u16string_view word : list.words) merged.push_back({word, list.role});
    }
    // Sorting by code units brings the copies of a word next to each other and gives the same
    // order that rolesOfFolded searches with.
    std::stable_sort(merged.begin(), merged.end(), [](const Entry& a, const Entry& b) { return a.word < b.word; });
    std::vector<Entry> unique;
    // Copies of a word are merged by ORing their roles: "numero", listed as a phone word, a code
    // number word and an ordinary word, ends up as one entry with all three bits.
    for (const Entry& entry : merged) {
      if (!unique.empty() && unique.back().word == entry.word) {
        unique.back().roles |= entry.roles;
      } else {
        unique.push_back(entry);
      }
    }
    return unique;
  }();
  return entries;
}

// Looks up a word that is already folded, by binary search; the caller does the folding.
std::uint32_t rolesOfFolded(std::u16string_view folded) {
  const std::vector<Entry>& entries = table();
  const auto found = std::lower_bound(entries.begin(), entries.end(), folded,
                                      [](const Entry& entry, std::u16string_view key) { return entry.word < key; });
  // lower_bound lands on the first word not below the key, which may be a longer word: "tele"
  // lands on "telefon", so without the equality test it would take the roles of "telefon".
  return found != entries.end() && found->word == folded ? found->roles : 0;
}

// How far each way from the value a line is read, and how far codeLabelFollows may look past a
// word.
constexpr std::int64_t kLineReach = 160;

bool isAsciiLetterUnit(char16_t unit) { return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z'); }
// The line and paragraph separators U+2028 and U+2029 end a line just as \n and \r do.
bool isLineEnd(char16_t unit) { return unit == u'\n' || unit == u'\r' || unit == 0x2028 || unit == 0x2029; }

// Whether a word in [from, to) of `text`, or a piece of one in camel case
// ("callerId"), passes `counts`, which takes the word's start and end.
template <typename Counts>
bool stretchHoldsWord(std::u16string_view text, std::int64_t from, std::int64_t to, Counts&& counts) {
  // Any unit that is not an ASCII letter, such as a digit, "_" or punctuation, only separates
  // words.
  std::int64_t i = from;
  while (i < to) {
    if (!isAsciiLetterUnit(text[i])) {
      ++i;
      continue;
    }
    const std::int64_t start = i;
    while (i < to && isAsciiLetterUnit(text[i])) ++i;
    // The whole run is tried first: "WhatsApp" folds to "whatsapp" and matches as one word.
    if (counts(start, i)) return true;
    std::int64_t pieceStart = start;
    // A piece ends at the end of the run or where a capital follows a small letter; a run of
    // capitals alone ("MOBILEPHONE") is never cut.
    for (std::int64_t k = start + 1; k <= i; ++k) {
      const bool cut = k == i || (text[k] >= u'A' && text[k] <= u'Z' && text[k - 1] >= u'a' && text[k - 1] <= u'z');
      if (!cut) continue;
      // The piece that spans the whole run is skipped because it was already tried; "callerId"
      // fails as a whole, and then its piece "caller" is a phone word.
      if ((pieceStart > start || k < i) && counts(pieceStart, k)) return true;
      pieceStart = k;
    }
  }
  return false;
}

// The line of [start, end) within kLineReach units each way, cut at whole words.
struct LineAround {
  // Offsets into text, with start at or before the value's start and end at or after the value's
  // end.
  std::int64_t start;
  std::int64_t end;
};

// Builds the window that lineHoldsWord reads; the value itself lies between the returned start and
// end.
LineAround lineAround(std::u16string_view text, std::int64_t start, std::int64_t end) {
  const auto size = static_cast<std::int64_t>(text.size());
  // Walks back at most kLineReach units or up to a line end; if the reach stops inside a word, the
  // next loop moves past that word, so a cut "hotel" leaves no "tel" to be read as a phone word; a
  // window that stops at the text's start or at a line end is not trimmed.
  std::int64_t lineStart = start;
  while (lineStart > 0 && start - lineStart < kLineReach && !isLineEnd(text[lineStart - 1])) --lineStart;
  // A word cut by the reach is not read.
  while (lineStart > 0 && lineStart < start && isAsciiLetterUnit(text[lineStart - 1])) ++lineStart;
  // The same walk forward, backing off a word that is cut at the far edge, so a "viaggio" cut
  // after "via" is not read as a place.
  std::int64_t lineEnd = end;
  while (lineEnd < size && lineEnd - end < kLineReach && !isLineEnd(text[lineEnd])) ++lineEnd;
  while (lineEnd < size && lineEnd > end && isAsciiLetterUnit(text[lineEnd])) --lineEnd;
  return {lineStart, lineEnd};
}

// Reads the line before the value and after it, but never the value's own units, so letters inside
// the candidate cannot give it a context.
template <typename Counts>
bool lineHoldsWord(std::u16string_view text, std::int64_t start, std::int64_t end, Counts&& counts) {
  const LineAround line = lineAround(text, start, end);
  // Stops at the first match, and the stretch before the value is checked first.
  return stretchHoldsWord(text, line.start, start, counts) || stretchHoldsWord(text, end, line.end, counts);
}

std::u16string_view wordAt(std::u16string_view text, std::int64_t start, std::int64_t end) {
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// Whether a code label follows the word that ends at `end`, across spaces, tabs
// or "_" ("numero_ordine"), before `limit`.
bool codeLabelFollows(std::u16string_view text, std::int64_t end, std::int64_t limit) {
  // Only spaces, tabs and "_" are crossed, not a line end, so a label on the next line does not
  // count; at least one of them must be crossed.
  std::int64_t i = end;
  while (i < limit && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'_')) ++i;
  if (i == end) return false;
  const std::int64_t wordStart = i;
  while (i < limit && isAsciiLetterUnit(text[i])) ++i;
  // Only the first word after the gap is read: "numero ordine" counts, but "numero del ordine"
  // does not, since "del" is no code label.
  return i > wordStart && hasContextRole(wordAt(text, wordStart, i), kCodeLabel);
}

}  // namespace

bool lineHoldsRole(std::u16string_view text, std::int64_t start, std::int64_t end, std::uint32_t roles) {
  return lineHoldsWord(text, start, end, [&](std::int64_t from, std::int64_t to) {
    // A word counts if it shares any bit with roles, so several roles can be asked for at once.
    return hasContextRole(wordAt(text, from, to), roles);
  });
}

// A phone word counts unless it is also a code number word with a code label after it: in "Numero
// ordine: 0212345678" the word "Numero" is followed by "ordine", so no phone word is found, while
// in "Numero: 3331234567" the phone word is found.
bool lineHoldsPhoneWord(std::u16string_view text, std::int64_t start, std::int64_t end) {
  const auto size = static_cast<std::int64_t>(text.size());
  return lineHoldsWord(text, start, end, [&](std::int64_t from, std::int64_t to) {
    const std::uint32_t roles = contextRoles(wordAt(text, from, to));
    if ((roles & kPhoneWord) == 0) return false;
    // The label is looked for at most kLineReach units past the word, clamped to the text's size;
    // "tel" has no code number role and counts even when a label follows it.
    return (roles & kCodeNumberWord) == 0 || !codeLabelFollows(text, to, std::min(size, to + kLineReach));
  });
}

std::uint32_t contextRoles(std::u16string_view word) {
  // Both limits are checked on the unfolded UTF-16 units.
  if (word.empty() || word.size() > kLongestWord) return 0;
  // ASCII words are folded in place, without allocating.
  std::array<char16_t, kLongestWord> ascii{};
  // Only A..Z are lowered; other ASCII units such as "." stay as they are, which lets "sig.ra" or
  // "s.r.l" be looked up as listed.
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char16_t unit = word[i];
    // One unit at or above 0x80 sends the whole word to foldedKey, whose result is looked up as it
    // is; the ASCII units already copied are dropped.
    if (unit >= 0x80) return rolesOfFolded(foldedKey(word));
    ascii[i] = unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
  }
  // Only the first word.size() units of the array form the key: "TELEFONO" becomes "telefono",
  // which is both a phone word and an ordinary word.
  return rolesOfFolded(std::u16string_view(ascii.data(), word.size()));
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// The words that stand around a value and tell what it is, in one table that
// every detector asks (ContextWords.cpp, one list per role).
//
// `contextRoles` gives the roles of one word, case- and accent-blind ("Tel",
// "TELEFONO", "Università"); a word that is in no list has none. A word may have
// several roles ("tel" is a phone word and an ordinary heading word).
//
// How the detectors weigh them: a rule may drop a candidate only where its
// context proves that it is no value, and a phone word anywhere on the line (in
// running text or in the key of a key/value pair) outweighs a code label.
//   - phoneWord: a number on the same line is a phone number.
//   - codeLabel: a number right after it is a code (invoice, order, ISBN ...),
//     unless a phone word stands on the line.
//   - codeNumberWord: "numero" is a phone word, except right before a code
//     label, whose number it then names ("Numero ordine", "numero pratica").
//   - numberLabel: "n.", "no.", "nr.", "num.": a code only right after a code
//     label ("fattura n. 0212345678"), never on its own.
//   - month: a number right after it is a date ("Nov 02 2017"); a month is also
//     an ordinary word.
//   - calendarName: the full name of a month or weekday, which is also a
//     surname after a given name ("Marco Aprile", "Lucia Mercoledi").
//   - fileEnding: after "." it ends a file name ("report.pdf", "012525.html").
//   - cardBrand: a brand, card or payment word; a card number after it and a
//     dash is a card ("VISA-4111...", "MC-5555..."), and so is one in a link or
//     file name on its line ("/v1/cards/4111...", "/pay/4111...").
//   - recordSegment: a path segment holding it names a record that is no card,
//     whose id follows ("oss-fuzz.com/testcase-detail/5390364397928448").
//   - localeModifier: "sr@latin", "ca@valencia" are locale names.
//   - the name roles (titles, particles, places, company forms, font styles,
//     greetings, form labels, ordinary words, words that are no surname): see
//     NameTagger.
#pragma once

#include <cstdint>
#include <string_view>

namespace velquin {

enum ContextRole : std::uint32_t {
  kPhoneWord = 1u << 0,
  kCodeLabel = 1u << 1,
  kNumberLabel = 1u << 2,
  kMonth = 1u << 3,
  kFileEnding = 1u << 4,
  kCardBrand = 1u << 5,
  kLocaleModifier = 1u << 6,
  // A title when a full stop follows: "Sig." is "Sig" then ".".
  kDottedTitle = 1u << 7,
  // A title as a whole word, full stop optional.
  kWordTitle = 1u << 8,
  kParticle = 1u << 9,
  // Makes a run of name parts a place, not a person.
  kPlace = 1u << 10,
  kCompany = 1u << 11,
  // A lone given name after it is a person ("Ciao Giulia").
  kGreeting = 1u << 12,
  // A form label: "Nome: Mario".
  kNameLabel = 1u << 13,
  // The "C." of "& C.".
  kCompanyJoiner = 1u << 14,
  // Stands capitalised in headings, buttons and labels; alone it is never a name.
  kOrdinary = 1u << 15,
  // A font style: a run of name parts that ends in it is a typeface ("Math TeX
  // Gyre Regular").
  kFontStyle = 1u << 16,
  kCodeNumberWord = 1u << 17,
  kCalendarName = 1u << 18,
  kRecordSegment = 1u << 19,
  // Names a system, an organisation, a kind of place or a technical thing and
  // is no surname: a run of name parts ends before it ("Arch Linux", "Royal
  // Institute", "Sandy Bridge", "Press Kit").
  kNoSurname = 1u << 20,
  // Follows the name of a method, constant or test called after two people
  // ("Miller-Rabin rounds", "Newton-Raphson iteration", "Lucas-Selfridge test").
  kMethodWord = 1u << 21,
  // Joined to a form label by a hyphen, names a person's field ("Full-Name",
  // "First-Name"); another word joined so names a thing ("Upstream-Name").
  kPersonField = 1u << 22,
};

// The roles of `word`, folded; 0 for a word in no list.
std::uint32_t contextRoles(std::u16string_view word);

inline bool hasContextRole(std::u16string_view word, std::uint32_t roles) {
  return (contextRoles(word) & roles) != 0;
}

// Whether a word with one of `roles` stands on the line of [start, end) of
// `text`, before or after that stretch and at most 160 units away from it. Words
// are runs of ASCII letters, whole ("WhatsApp") and cut where a small letter
// meets a capital, so the words of keys count too ("phone_number",
// "MOBILE_PHONE", "callerId").
bool lineHoldsRole(std::u16string_view text, std::int64_t start, std::int64_t end, std::uint32_t roles);

// Whether a phone word stands on the line of [start, end) of `text`, read as
// lineHoldsRole reads it, where a code number word right before a code label
// (across spaces: "Numero ordine cliente: ...") is no phone word.
bool lineHoldsPhoneWord(std::u16string_view text, std::int64_t start, std::int64_t end);

}  // namespace velquin

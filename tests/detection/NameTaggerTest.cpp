// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/NameTagger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/detection/PersonNameDetector.h"

namespace velquin {
namespace {

std::string utf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::vector<std::string> names(std::u16string_view text) {
  std::vector<std::string> found;
  for (const Detection& detection : PersonNameDetector().detect(text)) found.push_back(utf8(detection.value));
  return found;
}

struct NameCase {
  std::u16string text;
  std::vector<std::string> expected;
};

TEST(NameTaggerTest, TagsPeopleAndNothingElse) {
  const std::vector<NameCase> cases = {
      {u"Mario Rossi", {"Mario Rossi"}},
      {u"Firmato: Anna Maria De Luca, Milano.", {"Anna Maria De Luca"}},
      {u"Cognome e nome: Rossi Mario", {"Rossi Mario"}},
      {u"Il Sig. Giuseppe Verdi dichiara", {"Giuseppe Verdi"}},
      {u"nello studio dell'avv. Francesca Esposito in Roma", {"Francesca Esposito"}},
      {u"Gentile Dott.ssa Neri,", {"Neri"}},
      {u"We met Mario Rossi's lawyer.", {"Mario Rossi"}},
      {u"We met Mario Rossi\u2019s lawyer.", {"Mario Rossi"}},
      {u"Ludwig van Beethoven wrote it", {"Ludwig van Beethoven"}},
      {u"Studio Rossi-Bianchi and Mario Rossi-Bianchi", {"Mario Rossi-Bianchi"}},
      {u"MARIO ROSSI", {"MARIO ROSSI"}},
      {u"Dear Mr Smith, thanks", {"Smith"}},
      {u"Gentile Mario Rossi, ", {"Mario Rossi"}},
      {u"Milano, Napoli, Boston", {}},
      {u"Via Roma 12, Milano", {}},
      {u"Via Giuseppe Verdi 3", {}},
      {u"Acme Corp", {}},
      {u"Alfa S.r.l.", {}},
      {u"Mario Rossi S.r.l.", {}},
      {u"Mario\nRossi", {}},
      {u"Mario  Rossi", {}},
      {u"CONTRATTO DI LOCAZIONE", {}},
      {u"Maria ha firmato", {}},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(names(c.text), c.expected) << utf8(c.text);
  }
}

}  // namespace
}  // namespace velquin

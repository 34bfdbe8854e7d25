// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/SpecialKeys.h"

#include <array>
#include <vector>

#include "GlobalShortcuts/TitleCase.h"

namespace GlobalShortcuts {
namespace {

// The combining enclosing keycap, appended after each keypad key's character, e.g. keypad 5 shows
// as "5" followed by U+20E3.
constexpr char16_t keycap = u'\u20E3';

// 15 named keys, 20 function keys, 10 keypad digits and 8 keypad operators: 53 entries in all.
std::vector<SpecialKey> makeSpecialKeys() {
  std::vector<SpecialKey> keys{
      {36, QStringLiteral("\u21A9"), Qt::Key_Return},
      {51, QStringLiteral("\u232B"), Qt::Key_Backspace},
      {117, QStringLiteral("\u2326"), Qt::Key_Delete},
      {119, QStringLiteral("\u2198"), Qt::Key_End},
      {53, QStringLiteral("\u238B"), Qt::Key_Escape},
      {114, QStringLiteral("?\u20DD"), Qt::Key_Insert},
      {115, QStringLiteral("\u2196"), Qt::Key_Home},
      {49, titleCase(QStringLiteral("space")), Qt::Key_Space},
      {48, QStringLiteral("\u21E5"), Qt::Key_Tab},
      {116, QStringLiteral("\u21DE"), Qt::Key_PageUp},
      {121, QStringLiteral("\u21DF"), Qt::Key_PageDown},
      {126, QStringLiteral("\u2191"), Qt::Key_Up},
      {124, QStringLiteral("\u2192"), Qt::Key_Right},
      {125, QStringLiteral("\u2193"), Qt::Key_Down},
      {123, QStringLiteral("\u2190"), Qt::Key_Left},
  };
  // Indexed by F-number minus one: n = 0 pairs code 122 with "F1" and Qt::Key_F1, and n = 11 pairs
  // code 111 with "F12" and Qt::Key_F1 + 11, which is Qt::Key_F12.
  constexpr std::array<std::int64_t, 20> functionKeyCodes{
      122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80, 90};
  for (int n = 0; n < 20; ++n)
    keys.push_back({functionKeyCodes[n], QStringLiteral("F%1").arg(n + 1),
                    static_cast<Qt::Key>(Qt::Key_F1 + n)});
  // Indexed by the digit itself: digit 8 is code 91 and digit 9 is code 92.
  constexpr std::array<std::int64_t, 10> keypadDigitCodes{82, 83, 84, 85, 86, 87, 88, 89, 91, 92};
  for (int digit = 0; digit < 10; ++digit)
    keys.push_back({keypadDigitCodes[digit], QString(QChar(u'0' + digit)) + QChar(keycap), {}});
  const std::array<std::pair<std::int64_t, char16_t>, 8> keypadOperators{{
      {71, u'\u2612'}, {65, u'.'}, {75, u'/'}, {76, u'\u21A9'},
      {81, u'='}, {78, u'-'}, {67, u'*'}, {69, u'+'},
  }};
  for (const auto& [code, character] : keypadOperators)
    keys.push_back({code, QString(QChar(character)) + QChar(keycap), {}});
  return keys;
}

// Every special key code is below 128.
constexpr std::int64_t codeLimit = 128;

}  // namespace

// Built on first call; the vector is const, so it is never resized and pointers to its elements
// stay valid, which the index in specialKey relies on.
std::span<const SpecialKey> specialKeys() {
  static const std::vector<SpecialKey> keys = makeSpecialKeys();
  return keys;
}

const SpecialKey* specialKey(std::int64_t keyCode) {
  // Each code in the table indexes this array directly, so every code must stay below codeLimit;
  // slots with no special key stay nullptr from the value-initialised array.
  static const std::array<const SpecialKey*, codeLimit> byKeyCode = [] {
    std::array<const SpecialKey*, codeLimit> index{};
    for (const SpecialKey& key : specialKeys()) index[key.keyCode] = &key;
    return index;
  }();
  // Out-of-range codes, e.g. -1 or 200, are ordinary keys.
  if (keyCode < 0 || keyCode >= codeLimit) return nullptr;
  return byKeyCode[keyCode];
}

}  // namespace GlobalShortcuts

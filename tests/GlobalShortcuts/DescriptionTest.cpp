// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/KeyboardLayout.h"
#include "GlobalShortcuts/XkbKeymapLookup.h"
#include "GlobalShortcuts/LayoutCharacter.h"
#include "GlobalShortcuts/ModifierConversions.h"
#include "GlobalShortcuts/Shortcut.h"
#include "GlobalShortcuts/SpecialKeys.h"
#include "GlobalShortcuts/XkbNamesLayout.h"

namespace GlobalShortcuts {
namespace {

using namespace CarbonModifier;

// A layout that types nothing anywhere.
class EmptyLayout : public KeyboardLayout {
 public:
  // Every code maps to no character, yet keymap() still returns the US keymap. Ordinary keys
  // therefore reach description()'s no-character case, while special keys keep their fixed
  // symbols, as the last test shows.
  std::optional<char32_t> character(int) const override { return std::nullopt; }
  xkb_keymap* keymap() const override { return usKeymap(); }
};

// SetUp installs the member US layout before every test. Tests that switch layouts therefore
// always start from US, and the layout object lives as long as the test does.
class DescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override { setKeyboardLayout(us); }

  XkbNamesLayout us;
};

// Each row pairs a special key's code with the only text description() may give it without
// modifiers. The rows follow specialKeys() in its declaration order.
TEST_F(DescriptionTest, EverySpecialKeyShowsItsSymbol) {
  struct Row {
    std::int64_t code;
    const char16_t* symbol;
  };
  const Row rows[] = {
      {36, u"\u21A9"}, {51, u"\u232B"}, {117, u"\u2326"}, {119, u"\u2198"},
      {53, u"\u238B"}, {114, u"?\u20DD"}, {115, u"\u2196"}, {49, u"Space"},
      {48, u"\u21E5"}, {116, u"\u21DE"}, {121, u"\u21DF"}, {126, u"\u2191"},
      {124, u"\u2192"}, {125, u"\u2193"}, {123, u"\u2190"},
      {122, u"F1"}, {120, u"F2"}, {99, u"F3"}, {118, u"F4"}, {96, u"F5"},
      {97, u"F6"}, {98, u"F7"}, {100, u"F8"}, {101, u"F9"}, {109, u"F10"},
      {103, u"F11"}, {111, u"F12"}, {105, u"F13"}, {107, u"F14"}, {113, u"F15"},
      {106, u"F16"}, {64, u"F17"}, {79, u"F18"}, {80, u"F19"}, {90, u"F20"},
      {82, u"0\u20E3"}, {83, u"1\u20E3"}, {84, u"2\u20E3"}, {85, u"3\u20E3"},
      {86, u"4\u20E3"}, {87, u"5\u20E3"}, {88, u"6\u20E3"}, {89, u"7\u20E3"},
      {91, u"8\u20E3"}, {92, u"9\u20E3"},
      {71, u"\u2612\u20E3"}, {65, u".\u20E3"}, {75, u"/\u20E3"}, {76, u"\u21A9\u20E3"},
      {81, u"=\u20E3"}, {78, u"-\u20E3"}, {67, u"*\u20E3"}, {69, u"+\u20E3"},
  };
  // Both sizes are asserted before the loop. A key added to specialKeys() without a row, or a row
  // without a key, then fails here rather than comparing shifted positions.
  ASSERT_EQ(std::size(rows), 53u);
  ASSERT_EQ(specialKeys().size(), 53u);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const QString symbol = QString::fromUtf16(rows[i].symbol);
    // This checks order as well as membership: row i must be specialKeys()[i].
    EXPECT_EQ(specialKeys()[i].keyCode, rows[i].code) << "declaration order at " << i;
    EXPECT_EQ(Shortcut(rows[i].code, 0).description(), symbol) << rows[i].code;
    // Special keys must have no layout character, so no layout can replace their fixed symbols.
    EXPECT_FALSE(layoutCharacter(rows[i].code)) << rows[i].code;
  }
}

// Whatever order the bits are ORed in, the rows fix the order of the words: Ctrl before Alt, Shift
// before Super, Super before Fn. A key with no modifiers shows the key alone.
TEST_F(DescriptionTest, ModifierWordsComeBeforeTheKey) {
  struct Row {
    Shortcut shortcut;
    const char* text;
  };
  const Row rows[] = {
      {Shortcut(49, shift | command), "Shift+Super+Space"},
      {Shortcut(40, control | option), "Ctrl+Alt+K"},
      {Shortcut(40, shift | command), "Shift+Super+K"},
      {Shortcut(49, control | option), "Ctrl+Alt+Space"},
      {Shortcut(18, shift), "Shift+1"},  // the layout is read without Shift
      {Shortcut(0, control | option), "Ctrl+Alt+A"},
      {Shortcut(122, 0), "F1"},
      {Shortcut(87, 0), "5\u20E3"},
      {Shortcut(114, 0), "?\u20DD"},
      {Shortcut(122, CarbonModifier::function | command), "Super+Fn+F1"},
      {Shortcut(27, control), "Ctrl+-"},
      {Shortcut(10, 0), "<"},  // the ISO key on a US pc105 keyboard
  };
  for (const Row& row : rows)
    EXPECT_EQ(row.shortcut.description(), QString::fromUtf8(row.text)) << row.text;
}

// Each row builds a layout from comma-separated names and an active group, then checks the raw
// character and the title-cased description. Title case is not a single upper-case letter: ß gives
// the two letters "Ss".
TEST_F(DescriptionTest, OrdinaryKeysFollowTheLayoutAndTitleCase) {
  struct Row {
    const char* layouts;
    unsigned activeGroup;
    std::int64_t code;
    std::optional<char32_t> character;
    const char* description;
  };
  const Row rows[] = {
      {"us", 0, 0, U'a', "A"},
      {"de", 0, 16, U'z', "Z"},  // X keycode 29
      {"de", 0, 27, U'\u00DF', "Ss"},
      {"de", 0, 41, U'\u00F6', "\u00D6"},
      {"it", 0, 41, U'\u00F2', "\u00D2"},
      {"de", 0, 50, U'^', "^"},  // dead keys show their accent
      {"de", 0, 24, U'\u00B4', "\u00B4"},
      {"fr", 0, 33, U'^', "^"},
      {"fr", 0, 0, U'q', "Q"},
      {"ru", 0, 0, U'a', "A"},  // not ASCII-capable: read through the US keymap
      {"ru,de", 0, 16, U'z', "Z"},  // the first ASCII-capable group
      {"de,us", 1, 16, U'y', "Y"},  // the active group
      {"ru,us", 0, 0, U'a', "A"},
      {"no-such-layout", 0, 0, U'a', "A"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.layouts) + " code " + std::to_string(row.code));
    XkbNamesLayout layout(QString::fromUtf8(row.layouts), {}, row.activeGroup);
    // The layout is installed again for every row, so no keymap from the previous row can leak
    // into the next.
    setKeyboardLayout(layout);
    EXPECT_EQ(layoutCharacter(row.code), row.character);
    EXPECT_EQ(Shortcut(row.code, 0).description(), QString::fromUtf8(row.description));
  }
}

// The same layout object is changed in place. Code 16 must read Y under us and Z under de
// afterwards, so a keymap cached on the first description() call has to be dropped when setLayouts
// runs.
TEST_F(DescriptionTest, ALayoutChangeDropsTheCachedKeymap) {
  XkbNamesLayout layout(QStringLiteral("us"));
  setKeyboardLayout(layout);
  EXPECT_EQ(Shortcut(16, 0).description(), QStringLiteral("Y"));
  layout.setLayouts(QStringLiteral("de"));
  EXPECT_EQ(Shortcut(16, 0).description(), QStringLiteral("Z"));
}

// These codes are negative, beyond the keycode range, or have neither a special symbol nor a
// layout character. Every one describes as U+FFFD.
TEST_F(DescriptionTest, KeysWithoutACharacterShowTheReplacementCharacter) {
  const QString replacement = QStringLiteral("\uFFFD");
  for (const std::int64_t code : {-1LL, 70000LL, 63LL, 1LL << 40, -(1LL << 62), 127LL})
    EXPECT_EQ(Shortcut::decoded(code, 0).description(), replacement) << code;
  // Modifier words still come before the replacement character.
  EXPECT_EQ(Shortcut::decoded(70000, control).description(), QStringLiteral("Ctrl+\uFFFD"));
  EmptyLayout empty;
  setKeyboardLayout(empty);
  // With EmptyLayout, ordinary key 0 gets the replacement character, while special key 36 keeps
  // its symbol because special keys never consult the layout.
  EXPECT_EQ(Shortcut(0, 0).description(), replacement);
  EXPECT_EQ(Shortcut(36, 0).description(), QStringLiteral("\u21A9"));
}

}  // namespace
}  // namespace GlobalShortcuts

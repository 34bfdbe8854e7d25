// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/Key.h"

#include <gtest/gtest.h>

#include <QSet>

#include <set>
#include <unordered_set>

#include "GlobalShortcuts/KeyCodeMap.h"
#include "GlobalShortcuts/XkbKeymapLookup.h"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace GlobalShortcuts {
namespace {

// Key accepts any 64-bit value, including negatives and values past 32 bits, and compares and
// hashes by rawValue alone, so Key(40) and Key::k are interchangeable in both std and Qt hash
// containers.
TEST(KeyTest, AnyIntegerMakesAKeyEqualByCode) {
  EXPECT_EQ(Key(0), Key::a);
  // Return (36) and keypad Enter (76) are separate codes and must never compare equal.
  EXPECT_NE(Key::return_, Key::keypadEnter);
  EXPECT_EQ(Key::return_.rawValue, 36);
  EXPECT_EQ(Key::keypadEnter.rawValue, 76);
  EXPECT_EQ(std::hash<Key>{}(Key(40)), std::hash<Key>{}(Key::k));
  EXPECT_EQ(qHash(Key(40)), qHash(Key::k));
  EXPECT_EQ(Key(-5).rawValue, -5);
  EXPECT_EQ(Key(1LL << 40).rawValue, 1LL << 40);
}

TEST(KeyTest, TheIsoSectionKeyHasNoConstant) {
  const std::unordered_set<Key> constants{
      Key::a, Key::b, Key::c, Key::d, Key::e, Key::f, Key::g, Key::h, Key::i, Key::j,
      Key::k, Key::l, Key::m, Key::n, Key::o, Key::p, Key::q, Key::r, Key::s, Key::t,
      Key::u, Key::v, Key::w, Key::x, Key::y, Key::z, Key::zero, Key::one, Key::two,
      Key::three, Key::four, Key::five, Key::six, Key::seven, Key::eight, Key::nine,
      Key::capsLock, Key::shift, Key::function, Key::control, Key::option, Key::command,
      Key::rightCommand, Key::rightOption, Key::rightControl, Key::rightShift,
      Key::return_, Key::backslash, Key::backtick, Key::comma, Key::equal, Key::minus,
      Key::period, Key::quote, Key::semicolon, Key::slash, Key::space, Key::tab,
      Key::leftBracket, Key::rightBracket, Key::pageUp, Key::pageDown, Key::home,
      Key::end, Key::upArrow, Key::rightArrow, Key::downArrow, Key::leftArrow,
      Key::escape, Key::delete_, Key::deleteForward, Key::help, Key::mute,
      Key::volumeUp, Key::volumeDown, Key::f1, Key::f2, Key::f3, Key::f4, Key::f5,
      Key::f6, Key::f7, Key::f8, Key::f9, Key::f10, Key::f11, Key::f12, Key::f13,
      Key::f14, Key::f15, Key::f16, Key::f17, Key::f18, Key::f19, Key::f20,
      Key::keypad0, Key::keypad1, Key::keypad2, Key::keypad3, Key::keypad4,
      Key::keypad5, Key::keypad6, Key::keypad7, Key::keypad8, Key::keypad9,
      Key::keypadClear, Key::keypadDecimal, Key::keypadDivide, Key::keypadEnter,
      Key::keypadEquals, Key::keypadMinus, Key::keypadMultiply, Key::keypadPlus};
  // A set of 113 distinct values proves no two named constants share a code; code 10 is valid but
  // has no name.
  EXPECT_EQ(constants.size(), 113u) << "two constants share a code";
  EXPECT_FALSE(constants.contains(Key(10)));
  // The named keys that are on a PC keyboard are all in the X keycode table.
  for (const Key key : constants)
    if (key != Key::function && key != Key::keypadClear) {
      EXPECT_TRUE(KeyCodeMap::xKeycode(key.rawValue)) << key.rawValue;
    }
}

// The map must be a bijection. Its 118 entries are more than the named constants, so some mapped
// codes, such as 10, have no constant.
TEST(KeyCodeMapTest, IsOneToOneAndRoundTrips) {
  std::set<std::uint32_t> xKeycodes;
  std::set<std::int64_t> codes;
  for (const auto& entry : KeyCodeMap::entries()) {
    EXPECT_TRUE(xKeycodes.insert(entry.xKeycode).second) << "X keycode " << entry.xKeycode;
    EXPECT_TRUE(codes.insert(entry.keyCode).second) << "code " << entry.keyCode;
    EXPECT_EQ(KeyCodeMap::xKeycode(entry.keyCode), entry.xKeycode);
    EXPECT_EQ(KeyCodeMap::keyCode(entry.xKeycode), entry.keyCode);
    // Every X keycode falls in 8..255, which is why reverse lookup of 0 below fails.
    EXPECT_GE(entry.xKeycode, 8u);
    EXPECT_LE(entry.xKeycode, 255u);
  }
  EXPECT_EQ(KeyCodeMap::entries().size(), 118u);
}

TEST(KeyCodeMapTest, SpotChecksAgainstEvdevNumbering) {
  struct Row {
    std::int64_t code;
    std::uint32_t xKeycode;
  };
  // Most codes differ from their X keycode (0 becomes 38, 76 becomes 104); 36 happens to map to
  // itself, and the unnamed code 10 maps to 94.
  for (const Row row : {Row{0, 38}, Row{36, 36}, Row{76, 104}, Row{114, 118}, Row{122, 67},
                        Row{111, 96}, Row{90, 198}, Row{55, 133}, Row{10, 94}, Row{126, 111}})
    EXPECT_EQ(KeyCodeMap::xKeycode(row.code), row.xKeycode) << row.code;
}

TEST(KeyCodeMapTest, KeysWithoutAnXKeycodeAreUnmapped) {
  // Unmapped codes include gaps inside the range (63, 71, 127), far values (1105, 2^33) and a
  // negative, all of which give no X keycode.
  for (const std::int64_t code : {63LL, 71LL, 105LL + 1000, -1LL, 127LL, 1LL << 33})
    EXPECT_FALSE(KeyCodeMap::xKeycode(code)) << code;
  EXPECT_FALSE(KeyCodeMap::keyCode(107));  // Print
  EXPECT_FALSE(KeyCodeMap::keyCode(199));  // F21
  // X keycode 0 lies below the range of 8 and up, so no key code maps to it.
  EXPECT_FALSE(KeyCodeMap::keyCode(0));
}

// The US keysym of each mapped key is one a US keymap really puts on that key, at
// its first or second level, wherever the keymap defines the key. F13 to F20 are
// left out: the evdev keymap gives those keycodes launcher symbols.
TEST(KeyCodeMapTest, UsKeysymsMatchTheUsKeymap) {
  // ASSERT aborts the test when no US keymap could be built, since every later lookup needs it.
  xkb_keymap* keymap = usKeymap();
  ASSERT_NE(keymap, nullptr) << "the XKB data files are missing";
  int checked = 0;
  for (const auto& entry : KeyCodeMap::entries()) {
    EXPECT_EQ(KeyCodeMap::usKeysym(entry.keyCode), entry.usKeysym);
    std::set<xkb_keysym_t> onKey;
    // Only layout 0 and shift levels 0 and 1 are collected; a zero count inserts an empty range.
    for (xkb_level_index_t level = 0; level < 2; ++level) {
      const xkb_keysym_t* symbols = nullptr;
      const int count = xkb_keymap_key_get_syms_by_level(keymap, entry.xKeycode, 0, level, &symbols);
      onKey.insert(symbols, symbols + count);
    }
    const bool highFunctionKey = entry.usKeysym >= XKB_KEY_F13 && entry.usKeysym <= XKB_KEY_F20;
    // Keys the keymap leaves undefined and F13 to F20 are skipped rather than failed.
    if (onKey.empty() || highFunctionKey) continue;
    ++checked;
    EXPECT_TRUE(onKey.contains(entry.usKeysym)) << "code " << entry.keyCode;
  }
  // Requiring more than 105 comparisons keeps the skips from silently emptying the test.
  EXPECT_GT(checked, 105);
}

}  // namespace
}  // namespace GlobalShortcuts

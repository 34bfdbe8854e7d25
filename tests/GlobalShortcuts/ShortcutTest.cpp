// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/Shortcut.h"

#include <gtest/gtest.h>

#include "GlobalShortcuts/KeyEvent.h"
#include "GlobalShortcuts/ModifierConversions.h"

namespace GlobalShortcuts {
namespace {

using namespace CarbonModifier;

// The two-argument constructor masks the modifiers down to Command, Shift, Option, Control and
// Function. decoded() and decode() keep every bit, so 8448 (0x2100, Shift plus the right Shift
// bit) survives reading stored text unchanged.
TEST(ShortcutTest, ConstructorsKeepOnlyTheFiveShortcutBitsButDecodingKeepsAll) {
  EXPECT_EQ(Shortcut(0, 0x2100).carbonModifiers, 0x100);  // right Shift 0x2000 dropped
  EXPECT_EQ(Shortcut(0, 0xFFFFFFFF).carbonModifiers, command | shift | option | control | function);
  EXPECT_EQ(Shortcut::decoded(0, 8448).carbonModifiers, 8448);
  EXPECT_EQ(Shortcut::decode(R"({"carbonKeyCode":0,"carbonModifiers":8448})")->carbonModifiers, 8448);
  // The Key and CocoaFlags overload converts through the Carbon masks: Key::k becomes code 40, and
  // Caps Lock has no Carbon bit, so it disappears.
  EXPECT_EQ(Shortcut(Key::k, CocoaFlags::control | CocoaFlags::option | CocoaFlags::capsLock),
            Shortcut(40, control | option));
  // A Key alone means no modifiers; Key::f1 is key code 122.
  EXPECT_EQ(Shortcut(Key::f1), Shortcut(122, 0));
}

TEST(ShortcutTest, EqualityAndHashCoverBothFields) {
  EXPECT_EQ(Shortcut(40, control), Shortcut(40, control));
  EXPECT_NE(Shortcut(40, control), Shortcut(40, option));
  EXPECT_NE(Shortcut(40, control), Shortcut(41, control));
  // The hashes match because decoded() with bits already inside the five gives an equal value.
  EXPECT_EQ(qHash(Shortcut(40, control)), qHash(Shortcut::decoded(40, control)));
}

TEST(ShortcutTest, EncodesTheCompactSortedText) {
  // Keys are written in sorted order with no spaces. 6144 is control | option.
  EXPECT_EQ(Shortcut(40, control | option).encoded(),
            QStringLiteral(R"({"carbonKeyCode":40,"carbonModifiers":6144})"));
  // (1 << 53) + 1 is the first integer a double cannot hold; as a double it would round to
  // 9007199254740992. The expected text and the round trip on the next lines require the exact
  // digits in both directions.
  const Shortcut huge = Shortcut::decoded(1LL << 40, (1LL << 53) + 1);
  EXPECT_EQ(huge.encoded(),
            QStringLiteral(R"({"carbonKeyCode":1099511627776,"carbonModifiers":9007199254740993})"));
  EXPECT_EQ(Shortcut::decode(huge.encoded()), huge);
}

// The rows show which texts decode. Key order, extra members, surrounding spaces, a whole-valued
// 40.0 and a negative code are all accepted. A fractional or out-of-range number, a missing key, a
// non-number value, a non-object top level, empty text or truncated JSON all give nullopt.
TEST(ShortcutTest, DecodesOnlyAnObjectWithTwoIntegralNumbers) {
  struct Row {
    const char* text;
    std::optional<Shortcut> expected;
  };
  const Row rows[] = {
      {R"({"carbonKeyCode":40,"carbonModifiers":6144})", Shortcut(40, 6144)},
      {R"({"carbonModifiers":6144,"carbonKeyCode":40})", Shortcut(40, 6144)},
      {R"({"carbonKeyCode":40,"carbonModifiers":6144,"extra":[1]})", Shortcut(40, 6144)},
      {R"({"carbonKeyCode":40.0,"carbonModifiers":6144})", Shortcut(40, 6144)},
      {R"( { "carbonKeyCode" : 40 , "carbonModifiers" : 0 } )", Shortcut(40, 0)},
      {R"({"carbonKeyCode":-3,"carbonModifiers":0})", Shortcut::decoded(-3, 0)},
      {R"({"carbonKeyCode":40.5,"carbonModifiers":6144})", std::nullopt},
      {R"({"carbonKeyCode":40})", std::nullopt},
      {R"({"carbonModifiers":6144})", std::nullopt},
      {R"({"carbonKeyCode":"40","carbonModifiers":6144})", std::nullopt},
      {R"({"carbonKeyCode":true,"carbonModifiers":6144})", std::nullopt},
      {R"({"carbonKeyCode":null,"carbonModifiers":6144})", std::nullopt},
      {R"({"carbonKeyCode":1e300,"carbonModifiers":0})", std::nullopt},
      {R"([40,6144])", std::nullopt},
      {R"(40)", std::nullopt},
      {R"(false)", std::nullopt},
      {"0", std::nullopt},
      {"", std::nullopt},
      {R"({"carbonKeyCode":40,"carbonModifiers":6144)", std::nullopt},
  };
  // Streaming row.text names the failing input in the test output.
  for (const Row& row : rows)
    EXPECT_EQ(Shortcut::decode(QString::fromUtf8(row.text)), row.expected) << row.text;
}

// Both key-down and key-up produce a shortcut. Function, Numeric Pad and Caps Lock are stripped,
// while Command and Shift stay. Any other event type gives nullopt.
TEST(ShortcutTest, KeyEventsGiveShortcutsWithoutFunction) {
  const KeyEvent press{KeyEvent::Type::keyDown, 122, CocoaFlags::function | CocoaFlags::command};
  EXPECT_EQ(Shortcut::fromEvent(press), Shortcut(122, command));
  const KeyEvent release{KeyEvent::Type::keyUp, 40,
                         CocoaFlags::shift | CocoaFlags::numericPad | CocoaFlags::capsLock};
  EXPECT_EQ(Shortcut::fromEvent(release), Shortcut(40, shift));
  const KeyEvent mouse{KeyEvent::Type::other, 0, CocoaFlags::command};
  EXPECT_EQ(Shortcut::fromEvent(mouse), std::nullopt);
}

TEST(ModifierConversionsTest, EachModifierKeyMapsByName) {
  struct Row {
    CocoaFlags flag;
    std::int64_t carbon;
    // X core masks: Shift 0x1, Lock 0x2, Control 0x4, Mod1 0x8, Mod4 0x40.
    std::uint16_t x;
    Qt::KeyboardModifiers qt;
    const char* word;
  };
  const Row rows[] = {
      {CocoaFlags::control, control, 0x4, Qt::ControlModifier, "Ctrl+"},
      {CocoaFlags::option, option, 0x8, Qt::AltModifier, "Alt+"},
      {CocoaFlags::shift, shift, 0x1, Qt::ShiftModifier, "Shift+"},
      {CocoaFlags::command, command, 0x40, Qt::MetaModifier, "Super+"},
      {CocoaFlags::function, function, 0, Qt::NoModifier, "Fn+"},
      {CocoaFlags::capsLock, 0, 0x2, Qt::NoModifier, ""},
      {CocoaFlags::numericPad, 0, 0, Qt::KeypadModifier, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(carbonModifierMask(row.flag), row.carbon);
    // The reverse mapping is checked only where the forward value is non-zero. A zero cannot be
    // turned back into a single flag.
    if (row.carbon != 0) {
      EXPECT_EQ(cocoaModifierFlags(row.carbon), row.flag);
    }
    EXPECT_EQ(xModifierMask(row.flag), row.x);
    if (row.x != 0) {
      EXPECT_EQ(cocoaFlagsFromX(row.x), row.flag);
    }
    EXPECT_EQ(qtModifiers(row.flag), row.qt);
    if (row.qt != Qt::NoModifier) {
      EXPECT_EQ(cocoaFlagsFromQt(row.qt), row.flag);
    }
    EXPECT_EQ(modifierSymbols(row.flag), QString::fromUtf8(row.word));
  }
}

TEST(ModifierConversionsTest, NumLockAndAltGrNeverBelongToAShortcut) {
  // Num Lock (Mod2), AltGr (Mod5) and Mod3 are lock or layout modifiers. They must not change
  // which shortcut a press matches.
  constexpr std::uint32_t mod2NumLock = 0x10, mod5AltGr = 0x80, mod3 = 0x20;
  EXPECT_EQ(cocoaFlagsFromX(mod2NumLock | mod5AltGr | mod3), CocoaFlags{});
  // Ctrl held with Num Lock on still gives plain control.
  EXPECT_EQ(cocoaFlagsFromX(0x4 | mod2NumLock), CocoaFlags::control);
  EXPECT_EQ(cocoaFlagsFromQt(Qt::GroupSwitchModifier), CocoaFlags{});
  EXPECT_EQ(cocoaFlagsFromQt(Qt::ControlModifier), CocoaFlags::control);  // never Command
  EXPECT_EQ(xModifierMask(CocoaFlags::function | CocoaFlags::numericPad), 0);
  // Carbon bits outside the five give no flags, including the right Shift bit 0x2000.
  EXPECT_EQ(cocoaModifierFlags(0x2000 | 0x4000 | 0x8000 | 0x400), CocoaFlags{});
}

// The words come out in one fixed order, whatever order the flags were combined in. No flags give
// an empty string.
TEST(ModifierConversionsTest, WordsFollowAFixedOrder) {
  const CocoaFlags all = CocoaFlags::command | CocoaFlags::shift | CocoaFlags::function |
                         CocoaFlags::option | CocoaFlags::control;
  EXPECT_EQ(modifierSymbols(all), QStringLiteral("Ctrl+Alt+Shift+Super+Fn+"));
  EXPECT_EQ(modifierSymbols(CocoaFlags{}), QString());
}

// Of the cases tried, a shortcut is blocked only when its modifiers are option, or option plus
// shift, with arguments (15, 0 or 1, true). Any other modifier, a different first or second
// argument, false as the third argument, or the default arguments all give false.
TEST(ShortcutTest, OnlyOptionWithOptionalShiftIsBlockedInTheAffectedSandbox) {
  const Shortcut optionShiftK(40, option | shift);
  const Shortcut optionCommandK(40, option | command);
  const Shortcut optionK(40, option);
  EXPECT_TRUE(optionShiftK.isBlockedBySandbox(15, 1, true));
  EXPECT_TRUE(optionK.isBlockedBySandbox(15, 0, true));
  EXPECT_FALSE(optionCommandK.isBlockedBySandbox(15, 1, true));
  EXPECT_FALSE(Shortcut(40, option | function).isBlockedBySandbox(15, 1, true));
  EXPECT_FALSE(optionShiftK.isBlockedBySandbox(15, 2, true));
  EXPECT_FALSE(optionShiftK.isBlockedBySandbox(14, 1, true));
  EXPECT_FALSE(optionShiftK.isBlockedBySandbox(15, 1, false));
  EXPECT_FALSE(optionShiftK.isBlockedBySandbox());
}

}  // namespace
}  // namespace GlobalShortcuts

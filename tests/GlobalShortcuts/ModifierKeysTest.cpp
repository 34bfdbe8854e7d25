// SPDX-License-Identifier: GPL-3.0-or-later
// The roles of modifier keys in keymaps compiled from rule names, with the layout
// switch options users set for Russian, Greek or Ukrainian beside English.
#include "GlobalShortcuts/ModifierKeys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "GlobalShortcuts/XkbNamesLayout.h"
#include "support/ShortcutTestSupport.h"

namespace GlobalShortcuts {
namespace {

using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

// X keycodes (evdev) and core modifier bits.
constexpr std::uint32_t escapeKey = 9, ctrlKey = 37, shiftKey = 50, kKey = 45, altKey = 64,
                        capsKey = 66, rightCtrlKey = 105, rightAltKey = 108, superKey = 133,
                        menuKey = 135, spaceKey = 65, f5Key = 71;
constexpr std::uint16_t shift = 0x1, ctrl = 0x4, alt = 0x8, super = 0x40;

class ModifierKeysTest : public testing::ShortcutModuleTest {
 protected:
  void use(const char* options, const char* layouts = "us,ru") {
    layout.setLayouts(QString::fromLatin1(layouts), {}, 0, QString::fromLatin1(options));
  }
};

TEST_F(ModifierKeysTest, AKeyIsAModifierByItsRoleInTheKeymap) {
  const struct {
    const char* options;
    std::uint32_t key;
    bool modifier;
  } cases[] = {
      {"", ctrlKey, true},
      {"", altKey, true},
      {"", shiftKey, true},
      {"", superKey, true},
      {"", capsKey, true},
      {"", rightAltKey, true},
      {"", kKey, false},
      {"", escapeKey, false},
      {"", menuKey, false},
      // A layout switch is a modifier whatever else the key types.
      {"grp:ctrl_alt_toggle", altKey, true},
      {"grp:ctrl_alt_toggle", ctrlKey, true},
      {"grp:ctrl_alt_toggle", kKey, false},
      {"grp:caps_toggle", capsKey, true},
      {"grp:menu_toggle", menuKey, true},
      {"ctrl:menu_rctrl", menuKey, true},
      {"grp:ctrl_shift_toggle", shiftKey, true},
      // A group switch on a higher level leaves the key what its base level is.
      {"grp:win_space_toggle", spaceKey, false},
      {"grp:alt_space_toggle", spaceKey, false},
  };
  for (const auto& c : cases) {
    use(c.options);
    EXPECT_EQ(isModifierKey(c.key), c.modifier) << c.options << " " << c.key;
  }
}

TEST_F(ModifierKeysTest, AHeldKeySetsTheModifierItSetsAlone) {
  const struct {
    const char* options;
    std::vector<std::uint32_t> keys;
    std::uint16_t modifiers;
  } cases[] = {
      {"", {ctrlKey}, ctrl},
      {"", {ctrlKey, altKey}, ctrl | alt},
      {"", {rightCtrlKey, shiftKey, superKey}, ctrl | shift | super},
      {"", {kKey, capsKey}, 0},
      // Alt stays Alt here, though pressed after Control it switches the layout.
      {"grp:ctrl_alt_toggle", {ctrlKey, altKey}, ctrl | alt},
      {"grp:ctrl_shift_toggle", {shiftKey, ctrlKey, kKey}, ctrl | shift},
      {"grp:alt_shift_toggle", {altKey, shiftKey}, alt | shift},
      {"grp:caps_toggle", {capsKey}, 0},
  };
  for (const auto& c : cases) {
    use(c.options);
    EXPECT_EQ(modifiersOfKeys(c.keys), c.modifiers) << c.options;
  }
}

TEST_F(ModifierKeysTest, OnlyTheCombinationThatSwitchesTheLayoutIsALayoutSwitch) {
  const struct {
    const char* options;
    std::uint32_t key;
    std::uint16_t modifiers;
    bool switches;
  } cases[] = {
      {"", spaceKey, super, false},
      {"grp:win_space_toggle", spaceKey, super, true},
      {"grp:win_space_toggle", spaceKey, super | shift, true},
      {"grp:win_space_toggle", spaceKey, ctrl | shift, false},
      {"grp:win_space_toggle", spaceKey, ctrl | alt, false},
      {"grp:win_space_toggle", spaceKey, 0, false},
      {"grp:alt_space_toggle", spaceKey, alt, true},
      {"grp:alt_space_toggle", spaceKey, ctrl | alt, true},
      {"grp:alt_space_toggle", spaceKey, ctrl | shift, false},
      {"grp:alt_space_toggle", spaceKey, super, false},
      {"grp:ctrl_alt_toggle", kKey, ctrl | alt, false},
  };
  for (const auto& c : cases) {
    use(c.options, "us,it");
    EXPECT_EQ(isLayoutSwitch(c.key, c.modifiers), c.switches)
        << c.options << " " << c.key << " " << c.modifiers;
  }
}

// Every layout switch option the keyboard configuration lists, on us,it: the
// ordinary keys stay ordinary, and a switch that an ordinary key carries is that
// key with the switch's modifiers only.
TEST_F(ModifierKeysTest, EveryLayoutSwitchOptionLeavesTheOrdinaryKeysOrdinary) {
  std::ifstream list("/usr/share/X11/xkb/rules/evdev.lst");
  ASSERT_TRUE(list) << "the keyboard configuration's option list";
  std::vector<std::string> options;
  const std::regex option(R"(^\s+(grp:\w+)\s)");
  for (std::string line; std::getline(list, line);) {
    std::smatch match;
    if (std::regex_search(line, match, option)) options.push_back(match[1]);
  }
  ASSERT_GE(options.size(), 30u);
  // The combinations of ordinary keys that switch, where there are any.
  const std::map<std::string, std::vector<std::pair<std::uint32_t, std::uint16_t>>> switches{
      {"grp:win_space_toggle", {{spaceKey, super}}},
      {"grp:alt_space_toggle", {{spaceKey, alt}}},
  };
  constexpr std::uint32_t ordinaryKeys[] = {spaceKey, kKey, escapeKey, f5Key, 36 /* Return */};
  for (const std::string& name : options) {
    use(name.c_str(), "us,it");
    ASSERT_NE(layout.keymap(), nullptr) << name;
    const auto expected = switches.find(name);
    for (const std::uint32_t key : ordinaryKeys) {
      EXPECT_FALSE(isModifierKey(key)) << name << " " << key;
      for (const std::uint16_t modifiers : {shift, ctrl, alt, super, std::uint16_t(ctrl | alt),
                                            std::uint16_t(ctrl | shift), std::uint16_t(alt | shift)}) {
        const bool listed =
            expected != switches.end() &&
            std::any_of(expected->second.begin(), expected->second.end(), [&](const auto& combination) {
              return combination.first == key && (modifiers & combination.second) != 0;
            });
        EXPECT_EQ(isLayoutSwitch(key, modifiers), listed) << name << " " << key << " " << modifiers;
      }
    }
  }
}

// Holding a layout switch's two modifiers shows one of them only; a form that
// is typing (Shift alone) is never listed.
TEST_F(ModifierKeysTest, TheFormsAPressShowsWhenTheLayoutSwitchSwallowsAModifier) {
  const struct {
    const char* options;
    std::uint16_t modifiers;
    std::vector<std::uint16_t> forms;
  } cases[] = {
      {"", ctrl | alt, {}},
      {"", ctrl | shift, {}},
      {"grp:ctrl_alt_toggle", ctrl | alt, {ctrl, alt}},
      {"grp:ctrl_alt_toggle", ctrl | alt | shift, {ctrl | shift, alt | shift}},
      {"grp:ctrl_alt_toggle", ctrl | shift, {}},
      {"grp:ctrl_alt_toggle", ctrl, {}},
      {"grp:ctrl_shift_toggle", ctrl | shift, {ctrl}},
      {"grp:ctrl_shift_toggle", ctrl | alt, {}},
      {"grp:alt_shift_toggle", alt | shift, {alt}},
      {"grp:alt_shift_toggle", ctrl | alt, {}},
      {"grp:alt_shift_toggle", ctrl | shift, {}},
  };
  for (const auto& c : cases) {
    use(c.options);
    EXPECT_THAT(swallowedForms(c.modifiers), UnorderedElementsAreArray(c.forms))
        << c.options << " " << c.modifiers;
  }
}

}  // namespace
}  // namespace GlobalShortcuts

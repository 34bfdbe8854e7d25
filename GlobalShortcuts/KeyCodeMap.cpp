// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/KeyCodeMap.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <array>

namespace GlobalShortcuts::KeyCodeMap {
namespace {

// The size equals the number of entries. A larger size would fill the rest with zero entries,
// which keyCode() could find for X keycode 0. Reverse lookups return the first match, so each
// xKeycode must appear once.
constexpr std::array<Entry, 118> table{{
    // letters
    {0, 38, XKB_KEY_a}, {1, 39, XKB_KEY_s}, {2, 40, XKB_KEY_d}, {3, 41, XKB_KEY_f},
    {4, 43, XKB_KEY_h}, {5, 42, XKB_KEY_g}, {6, 52, XKB_KEY_z}, {7, 53, XKB_KEY_x},
    {8, 54, XKB_KEY_c}, {9, 55, XKB_KEY_v}, {11, 56, XKB_KEY_b}, {12, 24, XKB_KEY_q},
    {13, 25, XKB_KEY_w}, {14, 26, XKB_KEY_e}, {15, 27, XKB_KEY_r}, {16, 29, XKB_KEY_y},
    {17, 28, XKB_KEY_t}, {31, 32, XKB_KEY_o}, {32, 30, XKB_KEY_u}, {34, 31, XKB_KEY_i},
    {35, 33, XKB_KEY_p}, {37, 46, XKB_KEY_l}, {38, 44, XKB_KEY_j}, {40, 45, XKB_KEY_k},
    {45, 57, XKB_KEY_n}, {46, 58, XKB_KEY_m},
    // digits
    {18, 10, XKB_KEY_1}, {19, 11, XKB_KEY_2}, {20, 12, XKB_KEY_3}, {21, 13, XKB_KEY_4},
    {22, 15, XKB_KEY_6}, {23, 14, XKB_KEY_5}, {25, 18, XKB_KEY_9}, {26, 16, XKB_KEY_7},
    {28, 17, XKB_KEY_8}, {29, 19, XKB_KEY_0},
    // punctuation (10 is the ISO key beside the left Shift)
    {10, 94, XKB_KEY_less}, {24, 21, XKB_KEY_equal}, {27, 20, XKB_KEY_minus},
    {30, 35, XKB_KEY_bracketright}, {33, 34, XKB_KEY_bracketleft},
    {39, 48, XKB_KEY_apostrophe}, {41, 47, XKB_KEY_semicolon},
    {42, 51, XKB_KEY_backslash}, {43, 59, XKB_KEY_comma}, {44, 61, XKB_KEY_slash},
    {47, 60, XKB_KEY_period}, {50, 49, XKB_KEY_grave},
    // editing and space
    {36, 36, XKB_KEY_Return}, {48, 23, XKB_KEY_Tab}, {49, 65, XKB_KEY_space},
    {51, 22, XKB_KEY_BackSpace}, {53, 9, XKB_KEY_Escape},
    // modifiers
    {54, 134, XKB_KEY_Super_R}, {55, 133, XKB_KEY_Super_L}, {56, 50, XKB_KEY_Shift_L},
    {57, 66, XKB_KEY_Caps_Lock}, {58, 64, XKB_KEY_Alt_L}, {59, 37, XKB_KEY_Control_L},
    {60, 62, XKB_KEY_Shift_R}, {61, 108, XKB_KEY_Alt_R}, {62, 105, XKB_KEY_Control_R},
    // function keys
    {122, 67, XKB_KEY_F1}, {120, 68, XKB_KEY_F2}, {99, 69, XKB_KEY_F3},
    {118, 70, XKB_KEY_F4}, {96, 71, XKB_KEY_F5}, {97, 72, XKB_KEY_F6},
    {98, 73, XKB_KEY_F7}, {100, 74, XKB_KEY_F8}, {101, 75, XKB_KEY_F9},
    {109, 76, XKB_KEY_F10}, {103, 95, XKB_KEY_F11}, {111, 96, XKB_KEY_F12},
    {105, 191, XKB_KEY_F13}, {107, 192, XKB_KEY_F14}, {113, 193, XKB_KEY_F15},
    {106, 194, XKB_KEY_F16}, {64, 195, XKB_KEY_F17}, {79, 196, XKB_KEY_F18},
    {80, 197, XKB_KEY_F19}, {90, 198, XKB_KEY_F20},
    // keypad
    {82, 90, XKB_KEY_KP_0}, {83, 87, XKB_KEY_KP_1}, {84, 88, XKB_KEY_KP_2},
    {85, 89, XKB_KEY_KP_3}, {86, 83, XKB_KEY_KP_4}, {87, 84, XKB_KEY_KP_5},
    {88, 85, XKB_KEY_KP_6}, {89, 79, XKB_KEY_KP_7}, {91, 80, XKB_KEY_KP_8},
    {92, 81, XKB_KEY_KP_9}, {65, 91, XKB_KEY_KP_Decimal}, {67, 63, XKB_KEY_KP_Multiply},
    {69, 86, XKB_KEY_KP_Add}, {75, 106, XKB_KEY_KP_Divide}, {76, 104, XKB_KEY_KP_Enter},
    {78, 82, XKB_KEY_KP_Subtract}, {81, 125, XKB_KEY_KP_Equal},
    // media
    {72, 123, XKB_KEY_XF86AudioRaiseVolume}, {73, 122, XKB_KEY_XF86AudioLowerVolume},
    {74, 121, XKB_KEY_XF86AudioMute},
    // Japanese keys and the menu key
    {93, 132, XKB_KEY_yen}, {94, 97, XKB_KEY_underscore}, {95, 103, XKB_KEY_KP_Separator},
    {102, 131, XKB_KEY_Hangul_Hanja}, {104, 130, XKB_KEY_Hangul},
    {110, 135, XKB_KEY_Menu},
    // navigation (114, the help key, is Insert on a PC keyboard)
    {114, 118, XKB_KEY_Insert}, {115, 110, XKB_KEY_Home}, {116, 112, XKB_KEY_Prior},
    {117, 119, XKB_KEY_Delete}, {119, 115, XKB_KEY_End}, {121, 117, XKB_KEY_Next},
    {123, 113, XKB_KEY_Left}, {124, 114, XKB_KEY_Right}, {125, 116, XKB_KEY_Down},
    {126, 111, XKB_KEY_Up},
}};

// A linear search by virtual key code; xKeycode(0) finds the first entry and returns 38.
const Entry* findByKeyCode(std::int64_t keyCode) {
  const auto found = std::ranges::find(table, keyCode, &Entry::keyCode);
  return found == table.end() ? nullptr : &*found;
}

}  // namespace

// The span refers to the static table, so it stays valid for the whole program.
std::span<const Entry> entries() { return table; }

// Null for a code missing from the table, so the hot-key layer cannot grab that key.
std::optional<std::uint32_t> xKeycode(std::int64_t keyCode) {
  const Entry* entry = findByKeyCode(keyCode);
  if (entry == nullptr) return std::nullopt;
  return entry->xKeycode;
}

// The reverse of xKeycode(): keyCode(38) gives 0. Null for an X keycode not in the table.
std::optional<std::int64_t> keyCode(std::uint32_t xKeycode) {
  const auto found = std::ranges::find(table, xKeycode, &Entry::xKeycode);
  if (found == table.end()) return std::nullopt;
  return found->keyCode;
}

// The keysym from the same entry, for servers whose keycodes differ from the table's.
std::optional<std::uint32_t> usKeysym(std::int64_t keyCode) {
  const Entry* entry = findByKeyCode(keyCode);
  if (entry == nullptr) return std::nullopt;
  return entry->usKeysym;
}

}  // namespace GlobalShortcuts::KeyCodeMap

// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed, one-to-one table between virtual key codes and X11 keycodes in evdev
// numbering (X keycode = Linux input code + 8), used to grab hot keys and to read
// recorded keys. Each mapped code also has the keysym the key carries on a US
// layout, for X servers whose keycodes are not evdev's. A code outside the table
// (Function 63, keypad Clear 71, keys no PC keyboard has) can be neither grabbed
// nor recorded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace GlobalShortcuts::KeyCodeMap {

struct Entry {
  std::int64_t keyCode;
  std::uint32_t xKeycode;
  std::uint32_t usKeysym;
};

// Every mapped key, in no meaningful order.
std::span<const Entry> entries();

std::optional<std::uint32_t> xKeycode(std::int64_t keyCode);
std::optional<std::int64_t> keyCode(std::uint32_t xKeycode);
std::optional<std::uint32_t> usKeysym(std::int64_t keyCode);

}  // namespace GlobalShortcuts::KeyCodeMap

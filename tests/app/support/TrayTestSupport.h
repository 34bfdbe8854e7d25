// SPDX-License-Identifier: GPL-3.0-or-later
// Making tray entries and adding them, for the tray's tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "app/tray/Tray.h"
#include "library/tray/TrayEntry.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin::test {

// An entry with a fresh id for the copy at `redacted`.
inline TrayEntry trayEntry(const std::filesystem::path& original,
                           const std::filesystem::path& redacted, Date date) {
  TrayEntry made;
  made.id = Uuid::random();
  made.original = original;
  made.redacted = redacted;
  made.summary = "1 item redacted";
  made.date = date;
  return made;
}

// Adds `entry` and runs the event loop until the addition is done.
inline void addAndWait(Tray& tray, const TrayEntry& entry) {
  bool done = false;
  tray.add(entry, [&] { done = true; });
  ASSERT_TRUE(runEventsUntil([&] { return done; }));
}

}  // namespace velquin::test

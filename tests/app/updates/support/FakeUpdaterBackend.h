// SPDX-License-Identifier: GPL-3.0-or-later
// An updater backend whose state the test sets and whose calls it counts.
#pragma once

#include <functional>
#include <optional>

#include "app/updates/UpdaterBackend.h"
#include "app/updates/UpdaterDelegate.h"

namespace velquin::test {

// Tests read and write the public fields directly. The flag fields are what the getters return.
// The counters record how often start, checkForUpdates and the two setters were called, so a test
// can assert that a setting was written and how many times.
class FakeUpdaterBackend final : public UpdaterBackend {
 public:
  void setDelegate(UpdaterDelegate* d) override { delegate = d; }
  void onCanCheckForUpdatesChanged(std::function<void()> handler) override {
    canCheckChanged = std::move(handler);
  }
  bool hasFeed() const override { return feed; }
  void start() override { ++starts; }
  bool canCheckForUpdates() const override { return canCheck; }
  void checkForUpdates() override { ++checks; }
  bool automaticallyChecksForUpdates() const override { return checksAutomatically; }
  void setAutomaticallyChecksForUpdates(bool checks) override {
    checksAutomatically = checks;
    ++checksWrites;
  }
  bool automaticallyDownloadsUpdates() const override { return downloadsAutomatically; }
  void setAutomaticallyDownloadsUpdates(bool downloads) override {
    downloadsAutomatically = downloads;
    ++downloadsWrites;
  }
  std::optional<Date> lastUpdateCheckDate() const override { return lastCheck; }

  // Change canCheck through this method, not the field, so the handler registered through
  // onCanCheckForUpdatesChanged runs, if one is set. The code under test then sees the change as
  // it would from a backend that signals it.
  void setCanCheck(bool value) {
    canCheck = value;
    if (canCheckChanged) canCheckChanged();
  }

  UpdaterDelegate* delegate = nullptr;
  std::function<void()> canCheckChanged;
  // hasFeed returns true unless a test clears this.
  bool feed = true;
  bool canCheck = false;
  bool checksAutomatically = false;
  bool downloadsAutomatically = false;
  std::optional<Date> lastCheck;
  int starts = 0;
  int checks = 0;
  int checksWrites = 0;
  int downloadsWrites = 0;
};

}  // namespace velquin::test

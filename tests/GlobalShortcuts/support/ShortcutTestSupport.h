// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up of the shortcut tests: one offscreen QApplication for the test
// program, and a fixture that gives the module a fresh store (counting its
// writes), a recording hot-key backend and a US layout, records the change and
// registration-status announcements, and leaves the module's switches and tables as it found them.
#pragma once

#include <QMetaObject>
#include <QStringList>

#include <gtest/gtest.h>

#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/MemoryDefaultsStore.h"
#include "GlobalShortcuts/RecordingHotKeyBackend.h"
#include "GlobalShortcuts/XkbNamesLayout.h"

class QApplication;

namespace GlobalShortcuts::testing {

// The program's QApplication (offscreen), made on first call.
QApplication& application();

// A store in memory that counts its writes.
class CountingDefaultsStore : public MemoryDefaultsStore {
 public:
  void setString(const QString& key, const QString& value) override;
  void setBool(const QString& key, bool value) override;
  void remove(const QString& key) override;

  int writes = 0;
};

// Runs what the module queued on the event loop.
void runQueued();

class ShortcutModuleTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // A shortcut stored by hand, as the settings file would hold it.
  void storeText(const Name& name, const QString& text);

  CountingDefaultsStore store;
  RecordingHotKeyBackend backend;
  XkbNamesLayout layout;
  // rawValue of each name whose change was announced, in order.
  QStringList changes;
  // rawValue of each name whose registration status was announced, in order.
  QStringList statusChanges;

 private:
  QMetaObject::Connection changeConnection_;
  QMetaObject::Connection statusConnection_;
};

}  // namespace GlobalShortcuts::testing

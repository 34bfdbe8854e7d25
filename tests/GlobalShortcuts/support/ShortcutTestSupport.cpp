// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ShortcutTestSupport.h"

#include <QApplication>

#include "GlobalShortcuts/ShortcutCenter.h"

namespace GlobalShortcuts::testing {

// Every test shares one application, created on the first call. It lives on the heap and is never
// deleted, so it outlasts every fixture. argc and argv are static because Qt keeps using them for
// the application's whole lifetime.
QApplication& application() {
  static int argc = 1;
  static char name[] = "shortcut-tests";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = new QApplication(argc, argv);
  return *instance;
}

// Each write override counts first, then forwards. Calls qualified with MemoryDefaultsStore:: skip
// the count.
void CountingDefaultsStore::setString(const QString& key, const QString& value) {
  ++writes;
  MemoryDefaultsStore::setString(key, value);
}

void CountingDefaultsStore::setBool(const QString& key, bool value) {
  ++writes;
  MemoryDefaultsStore::setBool(key, value);
}

void CountingDefaultsStore::remove(const QString& key) {
  ++writes;
  MemoryDefaultsStore::remove(key);
}

// Delivers events already posted to the event loop, such as queued stream subscriptions and
// removals.
void runQueued() { QCoreApplication::sendPostedEvents(); }

// Points the module at this fixture's store, backend and layout before any test code runs, then
// records every announcement by rawValue.
void ShortcutModuleTest::SetUp() {
  application();
  setDefaultsStore(store);
  setHotKeyBackend(backend);
  setKeyboardLayout(layout);
  changeConnection_ = QObject::connect(&ShortcutCenter::instance(),
                                       &ShortcutCenter::shortcutByNameDidChange,
                                       [this](const Name& name) { changes << name.rawValue(); });
  statusConnection_ = QObject::connect(
      &ShortcutCenter::instance(), &ShortcutCenter::registrationStatusChanged,
      [this](const Name& name) { statusChanges << name.rawValue(); });
}

// Disconnecting first keeps the clean-up below from being recorded. Flushing the queue before
// removing handlers applies pending stream removals, and the switches are then put back on for the
// next test.
void ShortcutModuleTest::TearDown() {
  QObject::disconnect(changeConnection_);
  QObject::disconnect(statusConnection_);
  runQueued();
  removeAllHandlers();
  setPaused(false);
  setEnabled(true);
  setMainMenus({});
}

// Writes under the prefixed key without the module and without counting, so nothing is registered,
// announced or counted.
void ShortcutModuleTest::storeText(const Name& name, const QString& text) {
  store.MemoryDefaultsStore::setString(QLatin1String(keyPrefix) + name.rawValue(), text);
}

}  // namespace GlobalShortcuts::testing

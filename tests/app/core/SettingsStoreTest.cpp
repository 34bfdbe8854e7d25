// SPDX-License-Identifier: GPL-3.0-or-later
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <sys/stat.h>

#include "app/core/SettingsStore.h"
#include "support/CoreTestSupport.h"
#include "support/SettingsFile.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;

using test::modeOf;

// One stored value and what each typed read makes of it.
struct ReadCase {
  QJsonValue stored;
  std::int64_t integer;
  bool boolean;
};

TEST(SettingsStore, TypedReadsFollowTheUserDefaultsRules) {
  const std::vector<ReadCase> cases = {
      {QJsonValue(), 0, false},
      {3600, 3600, true},
      {0, 0, false},
      {-2.9, -2, true},
      {86400.7, 86400, true},
      {1e300, std::numeric_limits<std::int64_t>::max(), true},
      {true, 1, true},
      {false, 0, false},
      {"3600", 3600, true},
      {"  -12abc", -12, true},
      {"abc", 0, false},
      {"", 0, false},
      {"YES", 0, true},
      {"no", 0, false},
      {"true", 0, true},
      {"  +007", 7, true},
      {"-0", 0, false},
      {"000", 0, false},
      {"0.5", 0, false},
      {"99999999999999999999", std::numeric_limits<std::int64_t>::max(), true},
      {QJsonArray{1}, 0, false},
      {QJsonObject{{"a", 1}}, 0, false},
  };
  test::SettingsFile file;
  QJsonObject object;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (!cases[i].stored.isUndefined()) object.insert(QString::number(i), cases[i].stored);
  }
  file.write(object);
  const SettingsStore store(file.path());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const QString key = QString::number(i);
    EXPECT_EQ(store.integer(key), cases[i].integer) << "case " << i;
    EXPECT_EQ(store.boolean(key), cases[i].boolean) << "case " << i;
    EXPECT_EQ(store.string(key).has_value(), cases[i].stored.isString()) << "case " << i;
  }
}

TEST(SettingsStore, StringArraysOnlyWhenEveryElementIsAString) {
  test::SettingsFile file;
  file.write(QJsonObject{{"terms", QJsonArray{"Acme", "Bob"}},
                         {"mixed", QJsonArray{"Acme", 3}},
                         {"empty", QJsonArray{}},
                         {"text", "Acme"}});
  const SettingsStore store(file.path());
  EXPECT_EQ(store.stringArray("terms"), QStringList({"Acme", "Bob"}));
  EXPECT_EQ(store.stringArray("mixed"), std::nullopt);
  EXPECT_EQ(store.stringArray("empty"), QStringList());
  EXPECT_EQ(store.stringArray("text"), std::nullopt);
  EXPECT_EQ(store.stringArray("absent"), std::nullopt);
  EXPECT_EQ(store.string("text"), "Acme");
  EXPECT_EQ(store.object("mixed"), (QJsonArray{"Acme", 3}));
}

TEST(SettingsStore, WritesThroughPrivatelyAndKeepsOtherKeys) {
  test::SettingsFile file;
  {
    SettingsStore store(file.path());
    store.set("detectNames", true);
    EXPECT_EQ(modeOf(file.folder()), 0700u);
    EXPECT_EQ(modeOf(file.path()), 0600u);
    EXPECT_EQ(file.object().value("detectNames"), true);

    GlobalShortcuts::DefaultsStore& defaults = store;
    defaults.setString("GlobalShortcuts_openTray", R"({"carbonKeyCode":40,"carbonModifiers":6144})");
    defaults.setBool("welcomeShown", true);
    EXPECT_EQ(defaults.value("welcomeShown"), GlobalShortcuts::DefaultsValue::ofBool(true));
    EXPECT_EQ(defaults.value("detectNames"), GlobalShortcuts::DefaultsValue::ofBool(true));
    EXPECT_EQ(defaults.value("missing"), GlobalShortcuts::DefaultsValue());
    store.set("trayRetention", 3600);
    EXPECT_EQ(defaults.value("trayRetention"), GlobalShortcuts::DefaultsValue::ofOther());
    defaults.remove("welcomeShown");
    defaults.remove("never there");
    EXPECT_EQ(modeOf(file.path()), 0600u);
  }
  const SettingsStore reloaded(file.path());
  EXPECT_EQ(reloaded.object("detectNames"), true);
  EXPECT_EQ(reloaded.string("GlobalShortcuts_openTray"),
            R"({"carbonKeyCode":40,"carbonModifiers":6144})");
  EXPECT_EQ(reloaded.integer("trayRetention"), 3600);
  EXPECT_FALSE(reloaded.contains("welcomeShown"));
  QStringList keys = reloaded.keys();
  keys.sort();
  EXPECT_EQ(keys, QStringList({"GlobalShortcuts_openTray", "detectNames", "trayRetention"}));
}

TEST(SettingsStore, OutsideChangesAreNeitherSeenNorKept) {
  test::SettingsFile file;
  file.write(QJsonObject{{"detectNames", false}});
  SettingsStore store(file.path());
  file.write(QJsonObject{{"detectNames", true}, {"other", 1}});
  EXPECT_FALSE(store.boolean("detectNames"));
  store.set("saveToFolder", true);
  EXPECT_EQ(file.object(), (QJsonObject{{"detectNames", false}, {"saveToFolder", true}}));
}

TEST(SettingsStore, UnreadableFilesReadEmptyAndAreSetAsideAtTheFirstWrite) {
  const QByteArray huge = "{\"pad\":\"" + QByteArray(2 * 1024 * 1024, 'x') + "\"}";
  for (const QByteArray& contents : {QByteArray("{\"trayRetention\": 36"), QByteArray("[1, 2]"),
                                     QByteArray("\"text\""), huge}) {
    test::SettingsFile file;
    file.write(contents);
    SettingsStore store(file.path());
    EXPECT_TRUE(store.keys().isEmpty());
    EXPECT_EQ(file.bytes(), contents) << "nothing is touched before a write";
    store.set("detectNames", true);
    const fs::path corrupt = file.folder() / "settings.json.corrupt";
    ASSERT_TRUE(fs::exists(corrupt));
    EXPECT_EQ(fs::file_size(corrupt), static_cast<std::uintmax_t>(contents.size()));
    EXPECT_EQ(file.object(), (QJsonObject{{"detectNames", true}}));
    store.set("saveToFolder", false);
    EXPECT_EQ(fs::file_size(corrupt), static_cast<std::uintmax_t>(contents.size()))
        << "set aside once";
  }
}

TEST(SettingsStore, UnopenableFileIsSetAsideNotOverwritten) {
  test::SettingsFile file;
  fs::create_directories(file.path() / "inside");
  SettingsStore store(file.path());
  EXPECT_TRUE(store.keys().isEmpty());
  store.set("detectNames", true);
  EXPECT_TRUE(fs::is_directory(file.folder() / "settings.json.corrupt" / "inside"));
  EXPECT_EQ(file.object(), (QJsonObject{{"detectNames", true}}));
}

TEST(SettingsStore, DefaultFileFollowsXdgConfigHome) {
  {
    test::ScopedEnvironment config("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(SettingsStore::defaultFile(), "/somewhere/config/Velquin/settings.json");
  }
  {
    test::ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
    test::ScopedEnvironment home("HOME", "/home/someone");
    EXPECT_EQ(SettingsStore::defaultFile(), "/home/someone/.config/Velquin/settings.json");
  }
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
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
  // The JSON value stored under the case's key; the first case, QJsonValue(), is JSON null.
  QJsonValue stored;
  // What integer() returns for it: doubles truncate toward zero (-2.9 gives -2), values too large
  // clamp to the int64 maximum, and strings read optional spaces, a sign and leading digits, so "
  // -12abc" gives -12 and "0.5" gives 0.
  std::int64_t integer;
  // What boolean() returns for it; "YES" and "true" read true although their integer is 0, while
  // "-0", "000" and "0.5" read false.
  bool boolean;
};

// Every case goes into one file under its index as key, then one store reads them all back.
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
    // A key is only written when there is a value to write; each key is the case's index as text,
    // so a failure's case number points at its row.
    if (!cases[i].stored.isUndefined()) object.insert(QString::number(i), cases[i].stored);
  }
  file.write(object);
  // The store is built after the file is written, since it reads the file when it is constructed.
  const SettingsStore store(file.path());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const QString key = QString::number(i);
    EXPECT_EQ(store.integer(key), cases[i].integer) << "case " << i;
    EXPECT_EQ(store.boolean(key), cases[i].boolean) << "case " << i;
    // string() gives a value only for a stored string; numbers, bools, arrays and objects are not
    // turned into text.
    EXPECT_EQ(store.string(key).has_value(), cases[i].stored.isString()) << "case " << i;
  }
}

// An array of strings becomes a list, an empty array becomes an empty list, and a mixed array, a
// plain string or a missing key gives no value. object() still returns the mixed array as stored.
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

// Each set writes the file at once, with the folder at mode 0700 and the file at 0600, and
// rewrites keep that mode. Through the DefaultsStore interface, a bool reads back as a bool, a
// missing key as an empty value and an integer as ofOther. Removing a key that was never there is
// allowed.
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
  // A fresh store reads the file after the first one is gone, so this checks what reached disk.
  const SettingsStore reloaded(file.path());
  EXPECT_EQ(reloaded.object("detectNames"), true);
  EXPECT_EQ(reloaded.string("GlobalShortcuts_openTray"),
            R"({"carbonKeyCode":40,"carbonModifiers":6144})");
  EXPECT_EQ(reloaded.integer("trayRetention"), 3600);
  EXPECT_FALSE(reloaded.contains("welcomeShown"));
  QStringList keys = reloaded.keys();
  // keys() promises no order, so the list is sorted before comparing.
  keys.sort();
  EXPECT_EQ(keys, QStringList({"GlobalShortcuts_openTray", "detectNames", "trayRetention"}));
}

// The file is read only when the store is built: a later outside change is not seen, and the next
// set writes the store's own members, so "other" and detectNames true are lost.
TEST(SettingsStore, OutsideChangesAreNeitherSeenNorKept) {
  test::SettingsFile file;
  file.write(QJsonObject{{"detectNames", false}});
  SettingsStore store(file.path());
  file.write(QJsonObject{{"detectNames", true}, {"other", 1}});
  EXPECT_FALSE(store.boolean("detectNames"));
  store.set("saveToFolder", true);
  EXPECT_EQ(file.object(), (QJsonObject{{"detectNames", false}, {"saveToFolder", true}}));
}

// The damaged file is where the settings banner's Show finds it: in its place
// until the first write, set aside from then on; a file that read well is none.
TEST(SettingsStore, TheDamagedFileIsFoundWhereItLies) {
  // damagedFile() has no value for a file that read well. For a damaged file it is the settings
  // path until the first write, then settings.json.corrupt beside it.
  test::SettingsFile file;
  file.write(QJsonObject{{"detectNames", true}});
  EXPECT_EQ(SettingsStore(file.path()).damagedFile(), std::nullopt);
  file.write(QByteArray("{\"detectNames\": tru"));
  SettingsStore store(file.path());
  EXPECT_EQ(store.damagedFile(), file.path());
  store.set("saveToFolder", true);
  EXPECT_EQ(store.damagedFile(), file.folder() / "settings.json.corrupt");
  EXPECT_TRUE(fs::exists(*store.damagedFile()));
}

// A truncated object with no whole member, an array, a bare string and a valid object of just over
// 2 MiB each read as empty. The file stays untouched until the first set, which moves it to
// settings.json.corrupt with its size unchanged, and a second set does not move anything again.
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

// A directory at the settings path reads as empty, and the first set moves the whole directory,
// with its contents, aside before it writes a regular file.
TEST(SettingsStore, UnopenableFileIsSetAsideNotOverwritten) {
  test::SettingsFile file;
  fs::create_directories(file.path() / "inside");
  SettingsStore store(file.path());
  EXPECT_TRUE(store.keys().isEmpty());
  store.set("detectNames", true);
  EXPECT_TRUE(fs::is_directory(file.folder() / "settings.json.corrupt" / "inside"));
  EXPECT_EQ(file.object(), (QJsonObject{{"detectNames", true}}));
}

// A FIFO, or a link to one, is never opened: the store reads as empty at once
// (this test would hang otherwise), tells of the damaged file once, and sets the
// FIFO aside at the first write.
TEST(SettingsStore, AFifoIsNeverOpenedAndIsSetAside) {
  // The FIFO lies either at the settings path itself or elsewhere, with a symbolic link at the
  // settings path pointing to it.
  for (const bool throughLink : {false, true}) {
    test::SettingsFile file;
    fs::create_directories(file.folder());
    const fs::path fifo = throughLink ? file.folder() / "elsewhere.fifo" : file.path();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    if (throughLink) fs::create_symlink(fifo, file.path());
    SettingsStore store(file.path());
    std::vector<SettingsStore::Problem> problems;
    store.setProblemHandler([&](SettingsStore::Problem problem) { problems.push_back(problem); });
    EXPECT_TRUE(store.keys().isEmpty());
    // setAside is reported to a handler set after construction, before any write.
    EXPECT_EQ(problems, std::vector<SettingsStore::Problem>{SettingsStore::Problem::setAside});
    store.set("detectNames", true);
    // symlink_status looks at the entry itself, so a moved link counts even though its target is a
    // FIFO, and afterwards the settings path is a regular file rather than the link.
    EXPECT_TRUE(fs::exists(fs::symlink_status(file.folder() / "settings.json.corrupt")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file.path())));
    EXPECT_EQ(file.object(), (QJsonObject{{"detectNames", true}}));
    // The write that sets the file aside adds no second problem.
    EXPECT_EQ(problems.size(), 1u);
  }
}

// A damaged file keeps every member that still reads, custom terms above all; the
// damaged file is set aside at the first write, which keeps those members.
TEST(SettingsStore, ADamagedFileKeepsWhatStillReads) {
  // trayRetention's value 36x is spoilt and offerScreenshots is cut short, so both are dropped;
  // the members around them read.
  test::SettingsFile file;
  file.write(QByteArray(R"({"customTerms": ["Acme Srl", "Project Falco"], "detectNames": true,)"
                        R"( "trayRetention": 36x, "welcomeShown": true, "offerScreenshots": fal)"));
  SettingsStore store(file.path());
  EXPECT_EQ(store.stringArray("customTerms"), (QStringList{"Acme Srl", "Project Falco"}));
  EXPECT_TRUE(store.boolean("detectNames"));
  EXPECT_TRUE(store.boolean("welcomeShown"));
  EXPECT_FALSE(store.contains("trayRetention"));
  EXPECT_FALSE(store.contains("offerScreenshots"));
  std::vector<SettingsStore::Problem> problems;
  store.setProblemHandler([&](SettingsStore::Problem problem) { problems.push_back(problem); });
  // The problem was found at construction and reaches the handler when it is set.
  EXPECT_EQ(problems, std::vector<SettingsStore::Problem>{SettingsStore::Problem::setAside})
      << "told when the handler comes, once";
  store.set("saveToFolder", false);
  EXPECT_TRUE(fs::exists(file.folder() / "settings.json.corrupt"));
  // The rewritten file holds the salvaged members plus the new one, not the damaged text.
  EXPECT_EQ(file.object(), (QJsonObject{{"customTerms", QJsonArray{"Acme Srl", "Project Falco"}},
                                        {"detectNames", true},
                                        {"welcomeShown", true},
                                        {"saveToFolder", false}}));
  EXPECT_EQ(problems.size(), 1u);
}

// Items of the custom terms that are not text are left out, in a whole file as in
// a damaged one, and the problem says which; every term that is text is kept.
TEST(SettingsStore, TermsThatAreNotTextAreLeftOutAndTold) {
  using Problem = SettingsStore::Problem;
  // leftOut holds the dropped items as compact JSON text, such as 42, ["x"], {"k":1} and null.
  // problems lists what the handler receives, in order.
  struct Case {
    const char* name;
    QByteArray bytes;
    QStringList terms;
    QStringList leftOut;
    std::vector<Problem> problems;
  };
  // In the damaged file, a missing comma after true still keeps both members; setAside comes
  // before termsLeftOut, and a file with only text terms reports nothing.
  const std::vector<Case> cases = {
      {"a number among the terms", R"({"customTerms": ["Alpha", 42, "Brambleton"]})", {"Alpha", "Brambleton"},
       {"42"}, {Problem::termsLeftOut}},
      {"a list, an object and null", R"({"customTerms": [["x"], "Alpha", {"k": 1}, null]})", {"Alpha"},
       {R"(["x"])", R"({"k":1})", "null"}, {Problem::termsLeftOut}},
      {"only text", R"({"customTerms": ["Alpha", "Brambleton"]})", {"Alpha", "Brambleton"}, {}, {}},
      {"a damaged file with a number among the terms", "{\"welcomeShown\": true\n\"customTerms\": [\"Alpha\", 7]}",
       {"Alpha"}, {"7"}, {Problem::setAside, Problem::termsLeftOut}},
  };
  for (const Case& c : cases) {
    test::SettingsFile file;
    file.write(c.bytes);
    SettingsStore store(file.path());
    std::vector<Problem> problems;
    store.setProblemHandler([&](Problem problem) { problems.push_back(problem); });
    EXPECT_EQ(store.stringArray("customTerms"), c.terms) << c.name;
    EXPECT_EQ(store.leftOutTerms(), c.leftOut) << c.name;
    EXPECT_EQ(problems, c.problems) << c.name;
  }
}

// When the config folder is a file nothing can be saved: the values stay in memory
// and the failure is told once, however many writes fail.
TEST(SettingsStore, AFailedSaveIsToldOnce) {
  // A regular file named config stands where the parent folder should be, so no folder can be made
  // under it and no save can succeed.
  QTemporaryDir root;
  const fs::path config = fs::path(root.path().toStdString()) / "config";
  { std::ofstream(config) << "a file where the folder should be"; }
  SettingsStore store(config / "Velquin" / "settings.json");
  std::vector<SettingsStore::Problem> problems;
  store.setProblemHandler([&](SettingsStore::Problem problem) { problems.push_back(problem); });
  store.set("detectNames", true);
  store.set("customTerms", QJsonArray{"Acme"});
  store.remove("detectNames");
  // Two sets and a remove fail, yet notSaved is reported once.
  EXPECT_EQ(problems, std::vector<SettingsStore::Problem>{SettingsStore::Problem::notSaved});
  // The value stays readable from memory though it never reached disk.
  EXPECT_EQ(store.stringArray("customTerms"), QStringList{"Acme"});
}

// The path is XDG_CONFIG_HOME/Velquin/settings.json when that variable is set, and
// HOME/.config/Velquin/settings.json when it is given nullptr.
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

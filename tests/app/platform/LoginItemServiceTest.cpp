// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/LoginItemService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace velquin {
namespace {

// Each test gets a fresh temporary root with its own user config folder, one system XDG folder and
// an executable path whose folder name contains a space. entry() is the user autostart file the
// service writes.
class LoginItemAutostart : public ::testing::Test {
 protected:
  QString configHome() const { return root_.path() + QStringLiteral("/config"); }
  QString systemDir() const { return root_.path() + QStringLiteral("/xdg"); }
  QString executable() const { return root_.path() + QStringLiteral("/Velquin Test/velquin"); }
  QString entry() const { return configHome() + QStringLiteral("/autostart/velquin.desktop"); }

  LoginItemService service(const QString& program) const {
    // The service takes the user config home, a list of system folders and the program path. The
    // one-argument overload lets a test pass an empty program.
    return LoginItemService({configHome(), {systemDir()}, program});
  }
  LoginItemService service() const { return service(executable()); }

  static QByteArray read(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, so contains() checks on a missing entry
    // simply fail.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static void write(const QString& path, const QByteArray& bytes) {
    // Parent folders are created first, so a test can place files anywhere under the root.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // An ASSERT inside a helper returns only from the helper; the test itself continues.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QTemporaryDir root_;
};

// desktop-file-validate's exit status and output for `path`.
std::pair<int, std::string> validate(const QString& path) {
  // The path is wrapped in single quotes for the shell, and stderr is merged so the validator's
  // complaints appear in the failure message.
  const std::string command =
      "desktop-file-validate '" + QFile::encodeName(path).toStdString() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[256];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // The pclose result is the wait status, which is 0 only for a clean exit with status 0. -1 means
  // the pipe could not be opened.
  const int status = pipe ? ::pclose(pipe) : -1;
  return {status, output};
}

TEST_F(LoginItemAutostart, RegisteringWritesAValidQuotedEntryThatReadsEnabled) {
  LoginItemService login = service();
  EXPECT_EQ(login.status(), LoginItemStatus::notRegistered);
  login.registerItem();
  const QByteArray entry = read(this->entry());
  EXPECT_TRUE(entry.contains("Type=Application\n"));
  EXPECT_TRUE(entry.contains("Name=Velquin\n"));
  EXPECT_TRUE(entry.contains("X-GNOME-Autostart-enabled=true\n"));
  // The executable path contains a space, so Exec must hold it in double quotes.
  EXPECT_TRUE(entry.contains("Exec=\"" + QFile::encodeName(executable()) + "\"\n")) << entry.constData();
  EXPECT_EQ(login.status(), LoginItemStatus::enabled);
  const auto [status, output] = validate(this->entry());
  EXPECT_EQ(status, 0) << output;
}

TEST_F(LoginItemAutostart, UnregisteringRemovesTheEntry) {
  LoginItemService login = service();
  login.registerItem();
  login.unregisterItem();
  EXPECT_FALSE(QFile::exists(entry()));
  EXPECT_EQ(login.status(), LoginItemStatus::notRegistered);
  // Unregistering with no entry present must not throw.
  login.unregisterItem();  // nothing to remove is no failure
}

// With a system-wide entry present, deleting the user file would let the system entry apply again.
// Unregistering therefore leaves a user entry with Hidden=true, which must still pass validation.
TEST_F(LoginItemAutostart, UnregisteringMasksASystemEntryWithHidden) {
  write(systemDir() + QStringLiteral("/autostart/velquin.desktop"),
        "[Desktop Entry]\nType=Application\nName=Velquin\nExec=velquin\n");
  LoginItemService login = service();
  login.registerItem();
  login.unregisterItem();
  EXPECT_TRUE(read(entry()).contains("Hidden=true\n"));
  EXPECT_EQ(login.status(), LoginItemStatus::notRegistered);
  const auto [status, output] = validate(entry());
  EXPECT_EQ(status, 0) << output;
}

TEST_F(LoginItemAutostart, StatusReadsDisabledEntriesAsNotRegistered) {
  // Only keys inside the [Desktop Entry] group count. The last case has Hidden=true under another
  // group and still reads enabled, even without Type or Exec.
  const std::pair<const char*, LoginItemStatus> cases[] = {
      {"[Desktop Entry]\nType=Application\nName=Velquin\nExec=x\n", LoginItemStatus::enabled},
      {"[Desktop Entry]\nHidden=true\n", LoginItemStatus::notRegistered},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", LoginItemStatus::notRegistered},
      {"[Other]\nHidden=true\n[Desktop Entry]\nName=Velquin\n", LoginItemStatus::enabled},
  };
  for (const auto& [contents, expected] : cases) {
    write(entry(), contents);
    EXPECT_EQ(service().status(), expected) << contents;
  }
  // With an empty program path, status is notFound even though an enabled entry is still on disk
  // from the loop.
  EXPECT_EQ(service(QString()).status(), LoginItemStatus::notFound);
}

TEST_F(LoginItemAutostart, AFileInPlaceOfTheFolderFailsWithTheSystemsReason) {
  // A plain file named "autostart" blocks creation of the folder. The error must carry the
  // system's own message, and nothing is left registered.
  write(configHome() + QStringLiteral("/autostart"), "not a folder");
  LoginItemService login = service();
  try {
    login.registerItem();
    FAIL() << "registered into a file";
  } catch (const LoginItemError& error) {
    EXPECT_STREQ(error.what(), "Not a directory");
  }
  EXPECT_EQ(login.status(), LoginItemStatus::notRegistered);
}

// Two levels of escaping apply. Exec quoting puts a backslash before ", `, $ and \, and the
// desktop-file string escaping then doubles every backslash. So a quote ends up as \\" and one
// backslash as four, while % is doubled to %%.
TEST(LoginItemDesktopEntryExec, ReservedCharactersAreEscapedAndPercentDoubled) {
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/Velquin Test/velquin", R"("/opt/Velquin Test/velquin")"},
      {"/a/100%/v", R"("/a/100%%/v")"},
      {"/a/\"q\"/v", R"("/a/\\"q\\"/v")"},
      {"/a/$HOME/`x`/v", R"("/a/\\$HOME/\\`x\\`/v")"},
      {"/a/back\\slash", R"("/a/back\\\\slash")"},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(desktopEntryExecArgument(QString::fromUtf8(path)).toStdString(), expected) << path;
  }
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "app/core/PrivateFolders.h"
#include "app/linux/SingleInstance.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

// Each test runs with a runtime folder of its own, so the program's private base
// (and with it the lock and the socket) is the test's.
class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureGuiApplication();
    ASSERT_TRUE(runtime_.isValid());
    saved_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    base_ = PrivateFolders::base();
  }
  void TearDown() override { qputenv("XDG_RUNTIME_DIR", saved_); }

  // The program, as a user would start it, in this test's runtime folder.
  void launch(QProcess& process, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime_.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.setProgram(VELQUIN_PROGRAM);
    process.setArguments(arguments);
    process.start();
    ASSERT_TRUE(process.waitForStarted());
  }

  // Waits until a program started by launch() listens.
  void waitUntilListening(QProcess& process) {
    const QString socket = QFile::decodeName((base_ / "velquin.socket").c_str());
    ASSERT_TRUE(test::runEventsUntil(
        [&] { return QFile::exists(socket) || process.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(process.state(), QProcess::Running);
  }

  static bool finishes(QProcess& process) {
    return test::runEventsUntil([&] { return process.state() == QProcess::NotRunning; }, 60000);
  }

  QTemporaryDir runtime_;
  QByteArray saved_;
  std::filesystem::path base_;
};

TEST_F(SingleInstanceTest, LaterLaunchesHandTheirCommandsToTheRunningInstanceAndExitZero) {
  SingleInstance first(base_);
  QStringList received;
  QObject::connect(&first, &SingleInstance::commandReceived,
                   [&](const QString& command) { received << command; });
  ASSERT_EQ(first.acquire("activate"), SingleInstance::Outcome::primary);

  const std::vector<std::pair<QStringList, QString>> launches = {
      {{}, "activate"},
      {{"--settings"}, "settings"},
      {{"--welcome"}, "welcome"},
      {{"--check-for-updates"}, "check-for-updates"},
      {{"--quit"}, "quit"},
  };
  for (const auto& [arguments, command] : launches) {
    QProcess second;
    launch(second, arguments);
    ASSERT_TRUE(finishes(second)) << command.toStdString();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << command.toStdString();
    ASSERT_FALSE(received.isEmpty());
    EXPECT_EQ(received.takeLast(), command);
    EXPECT_TRUE(received.isEmpty());
  }
}

TEST_F(SingleInstanceTest, ALockAndSocketLeftByAKilledInstanceAreTakenOver) {
  QProcess killed;
  launch(killed, {});
  waitUntilListening(killed);
  killed.kill();
  ASSERT_TRUE(killed.waitForFinished());

  SingleInstance next(base_);
  EXPECT_EQ(next.acquire("activate"), SingleInstance::Outcome::primary);
  // The socket it left is this instance's now.
  QStringList received;
  QObject::connect(&next, &SingleInstance::commandReceived,
                   [&](const QString& command) { received << command; });
  QProcess third;
  launch(third, {"--welcome"});
  ASSERT_TRUE(finishes(third));
  EXPECT_EQ(third.exitCode(), 0);
  EXPECT_EQ(received, QStringList{"welcome"});
}

TEST_F(SingleInstanceTest, AWaitingLaunchStartsOnceTheRunningInstanceExits) {
  QProcess running;
  launch(running, {});
  waitUntilListening(running);

  SingleInstance forwarding(base_);
  EXPECT_EQ(forwarding.acquire("activate"), SingleInstance::Outcome::forwarded);

  // The quit request runs in its own process while this one waits for the lock.
  QProcess quitter;
  launch(quitter, {"--quit"});
  SingleInstance waiting(base_);
  EXPECT_EQ(waiting.acquire("activate", /*waitForRelease=*/true), SingleInstance::Outcome::primary);
  ASSERT_TRUE(finishes(running));
  EXPECT_EQ(running.exitCode(), 0);
  ASSERT_TRUE(finishes(quitter));
  EXPECT_EQ(quitter.exitCode(), 0);
}

// An instance on its way out stops listening but holds the lock until it ends: a
// launch meanwhile waits for it and starts as the running instance, which takes
// later commands ("--quit" ends it with 0).
TEST_F(SingleInstanceTest, ALaunchDuringAnExitStartsOnceTheExitingInstanceIsGone) {
  auto exiting = std::make_unique<SingleInstance>(base_);
  ASSERT_EQ(exiting->acquire("activate"), SingleInstance::Outcome::primary);
  exiting->stopListening();

  QProcess relaunched;
  launch(relaunched, {});
  // The launch finds the lock held and no one listening; the exit ends meanwhile.
  test::runEventsUntil([] { return false; }, 1000);
  ASSERT_EQ(relaunched.state(), QProcess::Running) << relaunched.readAllStandardError().toStdString();
  exiting.reset();

  waitUntilListening(relaunched);
  QProcess quitter;
  launch(quitter, {"--quit"});
  ASSERT_TRUE(finishes(quitter));
  EXPECT_EQ(quitter.exitCode(), 0);
  ASSERT_TRUE(finishes(relaunched));
  EXPECT_EQ(relaunched.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(relaunched.exitCode(), 0) << relaunched.readAllStandardError().toStdString();
}

TEST(SingleInstanceArguments, EachOptionNamesItsCommand) {
  EXPECT_EQ(SingleInstance::commandFromArguments({"velquin"}), "activate");
  EXPECT_EQ(SingleInstance::commandFromArguments({"velquin", "--settings"}), "settings");
  EXPECT_EQ(SingleInstance::commandFromArguments({"velquin", "--check-for-updates"}), "check-for-updates");
  EXPECT_EQ(SingleInstance::commandFromArguments({"velquin", "--other"}), "activate");
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/NotificationPermissionProbe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

#include "tests/app/support/PrivateSessionBus.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

using Status = NotificationPermissionProbe::Status;

class NotificationPermissionProbeTest : public ::testing::Test {
 protected:
  // The private bus helper is touched and a GUI application is ensured once, before any test calls
  // sessionBus() or runs the event loop.
  static void SetUpTestSuite() {
    test::PrivateSessionBus::instance();
    test::ensureGuiApplication();
  }

  // The probe's one answer, which never comes inside the call.
  static std::optional<Status> probe(const QDBusConnection& bus) {
    std::optional<Status> answer;
    int answers = 0;
    const NotificationPermissionProbe ask(bus);
    ask([&](Status status) {
      answer = status;
      ++answers;
    });
    // An answer already set here means the callback ran synchronously inside the call, which the
    // probe must not do.
    EXPECT_FALSE(answer.has_value()) << "answered inside the call";
    EXPECT_TRUE(test::runEventsUntil([&] { return answer.has_value(); }));
    // One more pass after the first answer lets a second, queued callback land before the count is
    // checked. A probe that never answers returns nullopt, which fails the caller's comparison.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 1);
    return answer;
  }

  // The name given here is what disconnectFromBus later uses to drop this connection.
  static QDBusConnection privateBus(const QString& address, const QString& name) {
    return QDBusConnection::connectToBus(address, name);
  }
};

TEST_F(NotificationPermissionProbeTest, RunningServerIsAuthorized) {
  QProcess server;
  ASSERT_EQ(test::startDaemon(server, VELQUIN_BUILD_DIR "/tests/tools/notify-double/notify-double", {}), "ready");
  EXPECT_EQ(probe(QDBusConnection::sessionBus()), Status::authorized);
  // The server is terminated and waited for, so no owner of the notification name is left on the
  // bus for the other tests.
  server.terminate();
  server.waitForFinished();
}

TEST_F(NotificationPermissionProbeTest, NoServerIsNotDetermined) {
  EXPECT_EQ(probe(QDBusConnection::sessionBus()), Status::notDetermined);
}

TEST_F(NotificationPermissionProbeTest, NoBusIsNotDetermined) {
  // No socket exists at this path. The assert checks that the connection really failed, so the
  // probe faces a disconnected bus rather than a bus with no server.
  const QDBusConnection none = QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "no-bus");
  ASSERT_FALSE(none.isConnected());
  EXPECT_EQ(probe(none), Status::notDetermined);
}

TEST_F(NotificationPermissionProbeTest, ActivatableServerIsAuthorizedWithoutStartingIt) {
  QTemporaryDir folder;
  const QString services = folder.filePath("data/dbus-1/services");
  ASSERT_TRUE(QDir().mkpath(services));
  const QString started = folder.filePath("started");
  // The service's Exec only touches the marker file, so the file existing afterwards would show
  // that the daemon activated the service.
  QFile service(services + "/org.freedesktop.Notifications.service");
  ASSERT_TRUE(service.open(QIODevice::WriteOnly));
  service.write(QString("[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=/usr/bin/touch %1\n")
                    .arg(started)
                    .toUtf8());
  service.close();
  QFile config(folder.filePath("session.conf"));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write(test::busConfiguration(folder.path(), services).toUtf8());
  config.close();
  QProcess daemon;
  // --print-address=1 makes the daemon write its address to standard output, and startDaemon hands
  // that line back for connecting.
  const QString address = test::startDaemon(
      daemon, "dbus-daemon", {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
  {
    const QDBusConnection bus = privateBus(address, "activatable");
    EXPECT_TRUE(bus.isConnected());
    EXPECT_EQ(probe(bus), Status::authorized);
  }
  // Pending deferred deletions run first, then the named connection is dropped, and only then is
  // the marker checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QDBusConnection::disconnectFromBus("activatable");
  EXPECT_FALSE(QFile::exists(started)) << "asking started the server";
  daemon.terminate();
  daemon.waitForFinished();
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/startup/E2EProbe.h"
#include "tests/app/support/PrivateSessionBus.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

// Checks that the probe, once registered on the test's own session bus, answers Text and Rect
// calls for widgets named by object name or by a "button:" title, and answers NotFound for
// anything hidden, named only in part, or absent. The window is built and shown first, then each
// query goes out through a D-Bus interface while the event loop runs until its reply arrives.
// Rectangles are compared with each widget's global position and size, so they must be in screen
// coordinates.
TEST(E2EProbeTest, AnswersRectanglesAndTextsOverTheSessionBusOnlyForVisibleWidgets) {
  // Starting the private bus first sets DBUS_SESSION_BUS_ADDRESS before the application or the
  // probe reaches the session bus.
  test::PrivateSessionBus::instance();
  test::ensureApplication<QApplication>();
  E2EProbe probe;
  // Without the registered name every later call would fail with a bus error instead of the
  // probe's own answers.
  ASSERT_TRUE(probe.registerOnSessionBus());

  QWidget window;
  window.setGeometry(100, 50, 300, 200);
  auto* layout = new QVBoxLayout(&window);
  auto* subtitle = new QLabel(QStringLiteral("Screenshot from 2024-05-01 12-34-56.png"));
  subtitle->setObjectName(QStringLiteral("offerSubtitle"));
  auto* copyAll = new QPushButton(QStringLiteral("Copy All"));
  auto* shortened = new QPushButton(QStringLiteral("Show in Fo\u2026"));
  auto* hidden = new QPushButton(QStringLiteral("Hidden"));
  hidden->setObjectName(QStringLiteral("hiddenButton"));
  layout->addWidget(subtitle);
  layout->addWidget(copyAll);
  layout->addWidget(shortened);
  layout->addWidget(hidden);
  window.show();
  // Hidden after show, the button keeps its place in the layout but is not visible, and the probe
  // must not report it.
  hidden->hide();

  // The probe answers on the GUI thread, so the calls go out asynchronously.
  QDBusInterface remote(QString::fromLatin1(E2EProbe::kServiceName), QStringLiteral("/"),
                        QStringLiteral("velquin.E2EProbe"), QDBusConnection::sessionBus());
  // The reply comes back as a message, so a probe error arrives as an ErrorMessage instead of
  // failing the wait.
  const auto call = [&](const char* method, const QString& name) {
    QDBusPendingCall pending = remote.asyncCall(QLatin1String(method), name);
    EXPECT_TRUE(test::runEventsUntil([&] { return pending.isFinished(); }));
    return QDBusMessage(pending.reply());
  };

  const QDBusMessage text = call("Text", QStringLiteral("offerSubtitle"));
  ASSERT_EQ(text.type(), QDBusMessage::ReplyMessage) << text.errorMessage().toStdString();
  EXPECT_EQ(text.arguments().value(0).toString(), subtitle->text());

  const QDBusMessage rect = call("Rect", QStringLiteral("button:Copy All"));
  ASSERT_EQ(rect.type(), QDBusMessage::ReplyMessage) << rect.errorMessage().toStdString();
  const QRect expected(copyAll->mapToGlobal(QPoint(0, 0)), copyAll->size());
  EXPECT_EQ(qdbus_cast<QRect>(rect.arguments().value(0)), expected);
  EXPECT_GE(expected.x(), 100);

  // A title shortened by its row is found by the whole title, not by another.
  const QDBusMessage elided = call("Rect", QStringLiteral("button:Show in Folder"));
  ASSERT_EQ(elided.type(), QDBusMessage::ReplyMessage) << elided.errorMessage().toStdString();
  EXPECT_EQ(qdbus_cast<QRect>(elided.arguments().value(0)),
            QRect(shortened->mapToGlobal(QPoint(0, 0)), shortened->size()));

  // A hidden widget's name and title, a prefix of the shortened title, another completion of that
  // prefix, and names absent from this window must each get NotFound rather than a near match.
  for (const char* missing : {"hiddenButton", "button:Hidden", "button:Show in Fo", "button:Show in Files",
                              "menu:Quit Velquin", "trayIcon", "nothing"}) {
    const QDBusMessage error = call("Rect", QString::fromLatin1(missing));
    EXPECT_EQ(error.type(), QDBusMessage::ErrorMessage) << missing;
    EXPECT_EQ(error.errorName(), QStringLiteral("velquin.E2EProbe.NotFound")) << missing;
  }
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include <QByteArray>
#include <QDBusVariant>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/platform/MotionPreference.h"
#include "tests/app/support/FakeDBusService.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

const QString portalService = "org.freedesktop.portal.Desktop";
const QString portalPath = "/org/freedesktop/portal/desktop";
const QString settingsInterface = "org.freedesktop.portal.Settings";

// A settings portal whose "enable-animations" is `animations`, wrapped in two
// variants as the real portal does.
class FakePortal {
 public:
  // Read is answered with a variant inside a variant holding the stored flag. The handler captures
  // this, so a later change() alters what later Reads return. Other members get an empty reply.
  explicit FakePortal(bool animations)
      : animations_(animations),
        service_(portalService, portalPath, [this](const QDBusMessage& call, QDBusMessage& reply) {
          if (call.member() == "Read") {
            reply << QVariant::fromValue(
                QDBusVariant(QVariant::fromValue(QDBusVariant(animations_))));
          }
        }) {}

  void change(bool animations) {
    // The stored value is updated before the signal, so any Read the signal prompts already sees
    // the new value.
    animations_ = animations;
    service_.emitSignal(settingsInterface, "SettingChanged",
                        {"org.gnome.desktop.interface", "enable-animations",
                         QVariant::fromValue(QDBusVariant(animations))});
  }

  test::FakeDBusService& service() { return service_; }

 private:
  // animations_ is declared before service_ and so is initialised first, before the handler that
  // reads it can run.
  bool animations_;
  test::FakeDBusService service_;
};

// Sets the variables of one test and puts them back afterwards.
class PlatformMotion : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::PrivateSessionBus::instance();
    test::ensureGuiApplication();
  }

  void SetUp() override {
    // XDG_CONFIG_HOME points into a per-test temporary folder, so kdeglobals is read from there
    // rather than from the host.
    savedConfig_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    // The override variable is cleared so that only tests which set it see it.
    qunsetenv("VELQUIN_REDUCE_MOTION");
  }

  void TearDown() override {
    // The saved value is restored and the override is cleared again, so no test leaks its settings
    // into the next.
    qputenv("XDG_CONFIG_HOME", savedConfig_);
    qunsetenv("VELQUIN_REDUCE_MOTION");
  }

  void writeKdeGlobals(const QByteArray& text) {
    QFile file(config_.filePath("kdeglobals"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  QTemporaryDir config_;
  QByteArray savedConfig_;
};

TEST_F(PlatformMotion, VariableOverridesPortalAndKdeBothWays) {
  writeKdeGlobals("[KDE]\nAnimationDurationFactor=0\n");
  FakePortal portal(false);
  // "0" forbids reduction even though both KDE's factor and the portal ask for it.
  qputenv("VELQUIN_REDUCE_MOTION", "0");
  DesktopMotionPreference allowed;
  EXPECT_FALSE(allowed.reduceMotion());

  writeKdeGlobals("");
  // "1" forces reduction with an empty KDE file, and it still holds after the portal reports
  // animations on.
  qputenv("VELQUIN_REDUCE_MOTION", "1");
  DesktopMotionPreference reduced;
  EXPECT_TRUE(reduced.reduceMotion());
  portal.change(true);
  QCoreApplication::processEvents();
  EXPECT_TRUE(reduced.reduceMotion());
  // No calls at all shows that with the variable set, the portal is never read.
  EXPECT_TRUE(portal.service().calls().empty());
}

TEST_F(PlatformMotion, PortalAnswerAndItsChangeDecide) {
  FakePortal portal(false);
  DesktopMotionPreference preference;
  std::vector<bool> changes;
  QObject::connect(&preference, &MotionPreference::reduceMotionChanged,
                   [&](bool reduce) { changes.push_back(reduce); });
  // The Read is asynchronous, so the first answer is false. Once the reply says animations are
  // off, reduceMotion turns true and one change is emitted.
  EXPECT_FALSE(preference.reduceMotion());
  ASSERT_TRUE(test::runEventsUntil([&] { return changes.size() == 1; }));
  EXPECT_TRUE(preference.reduceMotion());

  portal.change(true);
  ASSERT_TRUE(test::runEventsUntil([&] { return changes.size() == 2; }));
  EXPECT_FALSE(preference.reduceMotion());
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  // The SettingChanged signal leads to a second Read rather than only the signal's value. The last
  // call carries the namespace and the key.
  ASSERT_EQ(portal.service().calls().size(), 2u);
  const QDBusMessage& read = portal.service().calls().back();
  EXPECT_EQ(read.member(), "Read");
  EXPECT_EQ(read.arguments(), (QList<QVariant>{"org.gnome.desktop.interface", "enable-animations"}));
}

TEST_F(PlatformMotion, KdeAnimationFactorZeroReducesWithoutAPortal) {
  struct Case {
    QByteArray kdeglobals;
    bool reduce;
  };
  // Only AnimationDurationFactor inside [KDE] counts, and only when it parses to zero. Spaces
  // around '=' are allowed and 0.0 counts, but 0.5 does not, nor does the same key in another
  // group. No fake portal is registered in this test.
  const Case cases[] = {
      {"[General]\nName=x\n[KDE]\nAnimationDurationFactor=0\n", true},
      {"[KDE]\nAnimationDurationFactor = 0.0\n", true},
      {"[KDE]\nAnimationDurationFactor=0.5\n", false},
      {"[Other]\nAnimationDurationFactor=0\n", false},
      {"[KDE]\nSomethingElse=0\n", false},
  };
  for (const Case& item : cases) {
    writeKdeGlobals(item.kdeglobals);
    DesktopMotionPreference preference;
    EXPECT_EQ(preference.reduceMotion(), item.reduce) << item.kdeglobals.toStdString();
  }
}

TEST_F(PlatformMotion, KdeFactorIsReadAgainWhenThePortalReportsItChanged) {
  // A portal that knows no GNOME setting: KDE's file decides.
  test::FakeDBusService portal(portalService, portalPath,
                               [](const QDBusMessage& call, QDBusMessage& reply) {
                                 reply = call.createErrorReply(
                                     "org.freedesktop.portal.Error.NotFound", "no such setting");
                               });
  DesktopMotionPreference preference;
  std::vector<bool> changes;
  QObject::connect(&preference, &MotionPreference::reduceMotionChanged,
                   [&](bool reduce) { changes.push_back(reduce); });
  // Waiting for the call to be answered makes sure the false result below comes after the portal's
  // error has been handled.
  ASSERT_TRUE(test::runEventsUntil([&] { return portal.calls().size() == 1; }));
  EXPECT_FALSE(preference.reduceMotion());
  // The file is written before the signal is sent, so it already holds factor 0 when the
  // preference reacts to the change.
  writeKdeGlobals("[KDE]\nAnimationDurationFactor=0\n");
  portal.emitSignal(settingsInterface, "SettingChanged",
                    {"org.kde.kdeglobals.KDE", "AnimationDurationFactor",
                     QVariant::fromValue(QDBusVariant(0.0))});
  ASSERT_TRUE(test::runEventsUntil([&] { return !changes.empty(); }));
  EXPECT_TRUE(preference.reduceMotion());
  EXPECT_EQ(changes, std::vector<bool>{true});
}

// With no variable, an empty config folder and no portal, the answer is false.
TEST_F(PlatformMotion, NothingSetGivesFalse) {
  DesktopMotionPreference preference;
  EXPECT_FALSE(preference.reduceMotion());
}

TEST_F(PlatformMotion, PortalThatNeverAnswersLeavesTheAnswerAtOnce) {
  FakePortal portal(false);
  // Held replies leave the Read pending. The constructor must not block, reduceMotion answers
  // false at once, and it stays false while the call is still unanswered.
  portal.service().holdReplies(true);
  DesktopMotionPreference preference;
  EXPECT_FALSE(preference.reduceMotion());
  ASSERT_TRUE(test::runEventsUntil([&] { return portal.service().heldCount() == 1; }));
  EXPECT_FALSE(preference.reduceMotion());
}

TEST(PlatformMotionSettable, EmitsOnlyOnARealChange) {
  SettableMotionPreference preference;
  std::vector<bool> changes;
  QObject::connect(&preference, &MotionPreference::reduceMotionChanged,
                   [&](bool reduce) { changes.push_back(reduce); });
  // Setting the value it already has emits nothing, and so does the repeated true. Only the
  // false-to-true step is reported.
  preference.setReduceMotion(false);
  preference.setReduceMotion(true);
  preference.setReduceMotion(true);
  EXPECT_TRUE(preference.reduceMotion());
  EXPECT_EQ(changes, std::vector<bool>{true});
}

}  // namespace
}  // namespace velquin

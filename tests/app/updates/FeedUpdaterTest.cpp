// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/updates/FeedUpdater.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/core/SettingsStore.h"
#include "app/scheduling/VirtualScheduler.h"
#include "app/updates/UpdateController.h"
#include "app/updates/UpdateTexts.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingNotifier.h"
#include "support/RecordingPrompt.h"
#include "support/SigningKeys.h"
#include "support/TemporarySettings.h"
#include "QtTestApplication.h"

namespace velquin {
namespace {

using Banner = test::RecordingNotifier::Banner;
using Pending = UpdateController::Pending;
constexpr double day = 86400;

QByteArray payload(char seed) {
  QByteArray bytes(96 * 1024, '\0');
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 131 + seed) & 0xff);
  return bytes;
}

class FeedUpdaterCase : public ::testing::Test {
 protected:
  FeedUpdaterCase() {
    test::ensureGuiApplication();
    QDir().mkpath(appFolder());
    serveRelease(QStringLiteral("1.5.0"), QStringLiteral("1.5"));
  }

  QString appFolder() const { return temp_.path() + QStringLiteral("/Applications"); }
  QString appImage() const { return appFolder() + QStringLiteral("/Velquin.AppImage"); }
  QString cacheFolder() const { return temp_.path() + QStringLiteral("/cache/Velquin/updates"); }
  QUrl feedUrl() const { return server_.url(QStringLiteral("/feed.xml")); }

  // Serves a feed listing `version`, signed, with its download.
  void serveRelease(const QString& version, const QString& displayVersion) {
    const QUrl download = server_.url(QStringLiteral("/Velquin-%1.AppImage").arg(displayVersion));
    serveFeed(test::feedOf(keys_.item(version, displayVersion, download, release_)));
    server_.serve(download.path(), {200, release_});
  }
  void serveFeed(const QByteArray& feed) {
    server_.serve(QStringLiteral("/feed.xml"), {200, feed});
    server_.serve(QStringLiteral("/feed.xml.sig"), {200, keys_.sign(feed).toBase64()});
  }

  void makeUpdater(std::optional<FeedConfiguration> configuration, QString appImage) {
    if (!appImage.isEmpty()) {
      QFile old(appImage);
      old.open(QIODevice::WriteOnly);
      old.write("old program");
    }
    controller_.reset();
    updater_ = std::make_unique<FeedUpdater>(FeedUpdater::Environment{
        std::move(configuration),
        QStringLiteral("1.4"),
        &scheduler_,
        &settings_.store(),
        &prompt_,
        appImage,
        cacheFolder(),
        [this](const QString& program, const QStringList& arguments) {
          launches_ << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
        },
        [this] { ++quits_; },
        [this](const QUrl& url) { opened_ << url; },
    });
    controller_ = std::make_unique<UpdateController>(*updater_, settings_.store());
    controller_->setNotifier(&notifier_);
    controller_->start();
  }
  void makeUpdater(QString appImage = {}) {
    makeUpdater(FeedConfiguration::make(feedUrl().toString(), keys_.publicBase64()), appImage);
  }

  // Moves virtual time on; a check that starts then runs to its end (download included).
  void advance(double seconds) {
    scheduler_.advance(seconds);
    ASSERT_TRUE(test::runEventsUntil([this] { return updater_->canCheckForUpdates(); }));
  }
  void checkNow() {
    const int shown = prompt_.checkingShown;
    controller_->checkForUpdates();
    ASSERT_TRUE(test::runEventsUntil([this, shown] { return prompt_.checkingShown > shown; }));
    ASSERT_TRUE(test::runEventsUntil([this] { return updater_->canCheckForUpdates(); }));
  }
  QStringList cachedFiles() const { return QDir(cacheFolder()).entryList(QDir::Files | QDir::Hidden); }

  QTemporaryDir temp_;
  test::LoopbackHttpServer server_;
  test::SigningKeys keys_;
  QByteArray release_ = payload(7);
  test::TemporarySettings settings_;
  VirtualScheduler scheduler_{Date(Seconds(1'800'000'000))};
  test::RecordingPrompt prompt_;
  test::RecordingNotifier notifier_;
  QStringList launches_;
  int quits_ = 0;
  QList<QUrl> opened_;
  std::unique_ptr<FeedUpdater> updater_;
  std::unique_ptr<UpdateController> controller_;
};

TEST_F(FeedUpdaterCase, ChecksSixtySecondsAfterStartThenDailyAndNotWhileOff) {
  makeUpdater();
  EXPECT_TRUE(controller_->automaticallyChecks());
  EXPECT_FALSE(controller_->automaticallyDownloads());
  advance(59);
  EXPECT_EQ(server_.requests(QStringLiteral("/feed.xml")), 0);
  advance(1);
  EXPECT_EQ(server_.requests(QStringLiteral("/feed.xml")), 1);
  advance(day - 1);
  EXPECT_EQ(server_.requests(QStringLiteral("/feed.xml")), 1);
  advance(1);
  EXPECT_EQ(server_.requests(QStringLiteral("/feed.xml")), 2);
  controller_->setAutomaticallyChecks(false);
  advance(3 * day);
  EXPECT_EQ(server_.requests(QStringLiteral("/feed.xml")), 2);
  controller_->setAutomaticallyChecks(true);
  advance(59);
  EXPECT_EQ(server_.requests(QStringLiteral("/feed.xml")), 2);
  advance(1);
  EXPECT_EQ(server_.requests(QStringLiteral("/feed.xml")), 3);
  EXPECT_TRUE(settings_.store().boolean(QStringLiteral("updaterAutomaticallyChecks")));
}

TEST_F(FeedUpdaterCase, ANewerSignedVersionIsPendingAndAnnouncedOnceThenDownloadedAndInstalled) {
  makeUpdater(appImage());
  advance(60);
  EXPECT_EQ(controller_->pending(), (Pending{QStringLiteral("1.5"), false}));
  EXPECT_EQ(notifier_.banners, (std::vector<Banner>{{QStringLiteral("1.5"), false}}));
  EXPECT_EQ(settings_.store().string(QStringLiteral("notifiedUpdate")), QStringLiteral("1.5|false"));
  EXPECT_EQ(server_.requests(QStringLiteral("/Velquin-1.5.AppImage")), 0) << "downloads are off";
  EXPECT_TRUE(prompt_.offers.empty()) << "a scheduled check never interrupts";

  controller_->setAutomaticallyDownloads(true);
  advance(day);
  EXPECT_EQ(server_.requests(QStringLiteral("/Velquin-1.5.AppImage")), 1);
  EXPECT_EQ(controller_->pending(), (Pending{QStringLiteral("1.5"), true}));
  EXPECT_EQ(notifier_.banners,
            (std::vector<Banner>{{QStringLiteral("1.5"), false}, {QStringLiteral("1.5"), true}}));
  ASSERT_EQ(cachedFiles().size(), 1);
  struct stat folder {};
  ASSERT_EQ(::stat(QFile::encodeName(cacheFolder()).constData(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);

  controller_->installOrCheckForUpdates();
  QFile installed(appImage());
  ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
  EXPECT_TRUE(installed.readAll() == release_);
  struct stat mode {};
  ASSERT_EQ(::stat(QFile::encodeName(appImage()).constData(), &mode), 0);
  EXPECT_EQ(mode.st_mode & 0777, 0755u);
  EXPECT_EQ(launches_, QStringList{appImage() + QStringLiteral(" --after-update")});
  EXPECT_EQ(quits_, 1);
  EXPECT_TRUE(cachedFiles().isEmpty());
  EXPECT_EQ(QDir(appFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Velquin.AppImage"});
}

TEST_F(FeedUpdaterCase, ADownloadThatDoesNotVerifyIsDeletedLoggedAndNeverReady) {
  const test::LogCapture log("updates");
  QByteArray tampered = release_;
  tampered[1000] = char(tampered[1000] ^ 1);
  server_.serve(QStringLiteral("/Velquin-1.5.AppImage"), {200, tampered});
  makeUpdater(appImage());
  controller_->setAutomaticallyDownloads(true);
  advance(60);
  EXPECT_EQ(server_.requests(QStringLiteral("/Velquin-1.5.AppImage")), 1);
  EXPECT_EQ(controller_->pending(), (Pending{QStringLiteral("1.5"), false}));
  EXPECT_TRUE(cachedFiles().isEmpty());
  EXPECT_TRUE(log.lines().contains(
      QStringLiteral("Couldn't download the update: The download's signature is not valid.")))
      << log.lines().join(QLatin1Char('\n')).toStdString();
  controller_->installOrCheckForUpdates();
  EXPECT_TRUE(launches_.isEmpty());
}

TEST_F(FeedUpdaterCase, ADownloadOfTheWrongLengthIsNeverReady) {
  for (const QByteArray& served : {release_.left(release_.size() - 1), release_ + "x"}) {
    server_.serve(QStringLiteral("/Velquin-1.5.AppImage"), {200, served});
    makeUpdater(appImage());
    controller_->setAutomaticallyDownloads(true);
    advance(60);
    EXPECT_EQ(controller_->pending(), (Pending{QStringLiteral("1.5"), false})) << served.size();
    EXPECT_TRUE(cachedFiles().isEmpty());
  }
}

TEST_F(FeedUpdaterCase, ACheckThatDoesNotCompleteIsReportedAndLeavesTheLastCheck) {
  const QByteArray feed = test::feedOf(keys_.item(QStringLiteral("1.5.0"), QStringLiteral("1.5"),
                                                  server_.url(QStringLiteral("/u")), release_));
  const QByteArray big = test::feedOf(QByteArray(1024 * 1024, ' '));
  const test::SigningKeys otherKeys;
  struct Case {
    const char* name;
    test::LoopbackHttpServer::Response feed;
    std::optional<test::LoopbackHttpServer::Response> signature;
    const char* reason;
  };
  const Case cases[] = {
      {"signed by another key", {200, feed}, {{200, otherKeys.sign(feed).toBase64()}},
       "The update feed's signature is not valid."},
      {"signature not base64", {200, feed}, {{200, "%%%"}}, "The update feed's signature is not valid."},
      {"no signature", {200, feed}, std::nullopt, "The server answered 404 Not Found."},
      {"no feed", {404, "gone"}, {{200, keys_.sign("gone").toBase64()}}, "The server answered 404 Not Found."},
      {"malformed XML", {200, "<updates><item"}, {{200, keys_.sign("<updates><item").toBase64()}},
       "The update feed is malformed."},
      {"entity", {200, "<!DOCTYPE u [<!ENTITY e 'x'>]><updates/>"},
       {{200, keys_.sign("<!DOCTYPE u [<!ENTITY e 'x'>]><updates/>").toBase64()}},
       "The update feed is malformed."},
      {"over 1 MiB", {200, big}, {{200, keys_.sign(big).toBase64()}}, "The update feed is larger than 1 MiB."},
      {"shorter than announced", {200, feed, feed.size() + 100}, {{200, keys_.sign(feed).toBase64()}}, ""},
  };
  makeUpdater();
  for (const Case& c : cases) {
    prompt_.problems.clear();
    server_.serve(QStringLiteral("/feed.xml"), c.feed);
    if (c.signature) {
      server_.serve(QStringLiteral("/feed.xml.sig"), *c.signature);
    } else {
      server_.remove(QStringLiteral("/feed.xml.sig"));
    }
    checkNow();
    ASSERT_EQ(prompt_.problems.size(), 1) << c.name;
    EXPECT_TRUE(prompt_.messages.isEmpty()) << c.name;
    EXPECT_TRUE(prompt_.problems.front().startsWith(QStringLiteral("Couldn't check for updates: ")))
        << c.name << ": " << prompt_.problems.front().toStdString();
    if (*c.reason) {
      EXPECT_EQ(prompt_.problems.front(), QStringLiteral("Couldn't check for updates: ") + c.reason) << c.name;
    }
    EXPECT_FALSE(controller_->lastCheck().has_value()) << c.name;
    EXPECT_FALSE(settings_.store().contains(QStringLiteral("updaterLastCheck"))) << c.name;
    EXPECT_TRUE(prompt_.offers.empty()) << c.name;
  }
  EXPECT_FALSE(controller_->pending().has_value());
  EXPECT_TRUE(notifier_.banners.empty());
}

TEST_F(FeedUpdaterCase, AnEqualOrOlderVersionIsUpToDateAndSetsTheLastCheck) {
  makeUpdater();
  controller_->setAutomaticallyChecks(false);
  for (const char* version : {"1.4", "1.4.0", "1.3.9", "0.9"}) {
    serveRelease(QString::fromLatin1(version), QString::fromLatin1(version));
    scheduler_.advance(3600);
    prompt_.messages.clear();
    checkNow();
    EXPECT_EQ(prompt_.messages, QStringList{QStringLiteral("Velquin is up to date.")}) << version;
    ASSERT_TRUE(controller_->lastCheck().has_value()) << version;
    EXPECT_EQ(*controller_->lastCheck(), scheduler_.wallNow()) << version;
  }
  EXPECT_TRUE(settings_.store().string(QStringLiteral("updaterLastCheck"))->endsWith(QLatin1Char('Z')));
  EXPECT_TRUE(notifier_.banners.empty());
}

TEST_F(FeedUpdaterCase, WithoutAnInstallTargetNothingDownloadsAndTheDialogOffersTheDownloadPage) {
  makeUpdater();
  controller_->setAutomaticallyDownloads(true);
  advance(60);
  EXPECT_EQ(controller_->pending(), (Pending{QStringLiteral("1.5"), false}));
  EXPECT_EQ(server_.requests(QStringLiteral("/Velquin-1.5.AppImage")), 0);
  EXPECT_FALSE(QDir(cacheFolder()).exists());

  prompt_.answer = UpdatePrompt::Choice::openDownloadPage;
  checkNow();
  ASSERT_EQ(prompt_.offers.size(), 1u);
  EXPECT_EQ(prompt_.offers[0].version, QStringLiteral("1.5"));
  EXPECT_FALSE(prompt_.offers[0].canInstall);
  EXPECT_TRUE(prompt_.offers[0].hasDownloadPage);
  EXPECT_EQ(opened_, QList<QUrl>{QUrl(QStringLiteral("https://example.org/notes/1.5"))});
  EXPECT_FALSE(controller_->pending().has_value()) << "the dialog's session ended";
  EXPECT_EQ(server_.requests(QStringLiteral("/Velquin-1.5.AppImage")), 0);
}

TEST_F(FeedUpdaterCase, InstallAndRestartFromTheDialogDownloadsVerifiesAndRelaunches) {
  makeUpdater(appImage());
  prompt_.answer = UpdatePrompt::Choice::installAndRestart;
  checkNow();
  ASSERT_EQ(prompt_.offers.size(), 1u);
  EXPECT_TRUE(prompt_.offers[0].canInstall);
  ASSERT_TRUE(test::runEventsUntil([this] { return quits_ == 1; }));
  QFile installed(appImage());
  ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
  EXPECT_TRUE(installed.readAll() == release_);
  EXPECT_EQ(launches_, QStringList{appImage() + QStringLiteral(" --after-update")});
}

TEST_F(FeedUpdaterCase, AReadyUpdateIsInstalledAtQuitWithoutARelaunch) {
  makeUpdater(appImage());
  controller_->setAutomaticallyDownloads(true);
  advance(60);
  ASSERT_EQ(controller_->pending(), (Pending{QStringLiteral("1.5"), true}));
  updater_->installOnQuit();
  QFile installed(appImage());
  ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
  EXPECT_TRUE(installed.readAll() == release_);
  EXPECT_TRUE(launches_.isEmpty());
  EXPECT_EQ(quits_, 0);
}

TEST_F(FeedUpdaterCase, AnUnusableConfigurationIsRefusedWithItsReason) {
  const struct {
    QString url;
    QString key;
    QString refusal;
  } configurations[] = {
      {QStringLiteral("http://example.invalid/feed"), keys_.publicBase64(),
       QStringLiteral("plain http is allowed only to 127.0.0.1 or ::1")},
      {feedUrl().toString(), QString(), QStringLiteral("no public key is set")},
      {QString(), keys_.publicBase64(), QString()},
      {feedUrl().toString(), QStringLiteral("c2hvcnQ="), QStringLiteral("the public key is not base64 of 32 bytes")},
      {QStringLiteral("ftp://127.0.0.1/feed"), keys_.publicBase64(),
       QStringLiteral("the address is neither https nor http")},
      {QStringLiteral("https://user:secret@example.invalid/feed"), keys_.publicBase64(),
       QStringLiteral("the address carries a user name or password")},
  };
  for (const auto& [url, key, refusal] : configurations) {
    const FeedOutcome outcome = FeedConfiguration::check(url, key);
    EXPECT_FALSE(outcome.configuration.has_value()) << url.toStdString();
    EXPECT_EQ(outcome.refusal, refusal) << url.toStdString();
  }
  EXPECT_TRUE(FeedConfiguration::check(feedUrl().toString(), keys_.publicBase64()).refusal.isEmpty());
}

TEST_F(FeedUpdaterCase, StartLogsWhyAGivenFeedWasRefused) {
  for (const QString& refusal : {QString(), QStringLiteral("no public key is set")}) {
    const test::LogCapture log("updates");
    FeedUpdater updater(FeedUpdater::Environment{.currentVersion = QStringLiteral("1.4"),
                                                 .scheduler = &scheduler_,
                                                 .store = &settings_.store(),
                                                 .prompt = &prompt_,
                                                 .feedRefusal = refusal});
    updater.start();
    const QString expected = refusal.isEmpty()
                                 ? QStringLiteral("No update feed is configured; updates are never checked")
                                 : QStringLiteral("The update feed was refused: no public key is set - updates are "
                                                  "never checked");
    EXPECT_EQ(log.lines(), QStringList{expected});
  }
}

TEST_F(FeedUpdaterCase, WithoutAFeedNothingConnectsAndAUserCheckSaysWhy) {
  settings_.store().set(QStringLiteral("updaterLastCheck"), QStringLiteral("2026-01-01T00:00:00Z"));
  makeUpdater(std::nullopt, appImage());
  EXPECT_FALSE(controller_->hasFeed());
  EXPECT_TRUE(controller_->canCheckForUpdates());  // the menu item stays usable: it explains
  EXPECT_FALSE(controller_->lastCheck().has_value());
  controller_->setAutomaticallyDownloads(true);
  controller_->checkForUpdates();
  for (int hour = 0; hour < 48; ++hour) scheduler_.advance(3600);
  QCoreApplication::processEvents();
  EXPECT_EQ(server_.connections(), 0);
  EXPECT_EQ(prompt_.checkingShown, 0);
  EXPECT_EQ(prompt_.messages, QStringList{UpdateTexts::noFeed()});
  EXPECT_TRUE(prompt_.problems.isEmpty());
  EXPECT_TRUE(notifier_.banners.empty());
  EXPECT_TRUE(settings_.store().boolean(QStringLiteral("updaterAutomaticallyDownloads")));
}

}  // namespace
}  // namespace velquin

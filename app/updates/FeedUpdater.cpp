// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/updates/FeedUpdater.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QUuid>

#include "app/core/LogCategories.h"
#include "app/core/SettingsStore.h"
#include "app/scheduling/SystemScheduler.h"
#include "app/updates/AppImageInstaller.h"
#include "app/updates/FeedFetch.h"
#include "app/updates/UpdatePrompt.h"
#include "app/updates/UpdateSignature.h"
#include "app/updates/UpdateTexts.h"
#include "app/updates/UpdaterDelegate.h"

#include <sys/stat.h>

namespace velquin {
namespace {

// These are the settings keys listed in the header. The last check is stored as ISO 8601 UTC text.
const QString lastCheckKey = QStringLiteral("updaterLastCheck");
const QString checksKey = QStringLiteral("updaterAutomaticallyChecks");
const QString downloadsKey = QStringLiteral("updaterAutomaticallyDownloads");

// Delays are in seconds: 60 s before the first check, then 24 h between checks.
constexpr double firstCheckDelay = 60;
constexpr double checkInterval = 24 * 3600;
// A base64 Ed25519 signature of 64 bytes is 88 characters, so 1024 bytes leaves room for
// whitespace.
constexpr qint64 maxSignatureBytes = 1024;

QString cacheFolder() {
  QString base = qEnvironmentVariable("XDG_CACHE_HOME");
  // A relative or unset XDG_CACHE_HOME is ignored. For example, with it unset, downloads go to
  // "$HOME/.cache/Velquin/updates".
  if (!base.startsWith(QLatin1Char('/'))) base = QDir::homePath() + QStringLiteral("/.cache");
  return base + QStringLiteral("/Velquin/updates");
}

bool makePrivateFolder(const QString& folder) {
  if (!QDir().mkpath(folder)) return false;
  // chmod runs after mkpath because mkpath uses the default mode and umask. chmod also tightens a
  // folder that already existed.
  return ::chmod(QFile::encodeName(folder).constData(), 0700) == 0;
}

QString isoUtc(Date date) {
  // Date counts seconds as a double. Multiplying by 1000 and truncating gives milliseconds, and
  // Qt::ISODate then writes whole seconds.
  const auto msecs = qint64(date.time_since_epoch().count() * 1000);
  return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(Qt::ISODate);
}

UpdateItem itemOf(const FeedItem& update) { return UpdateItem{update.displayVersion}; }

QUrl signatureUrl(const QUrl& feed) {
  QUrl url = feed;
  url.setPath(feed.path() + QStringLiteral(".sig"));
  return url;
}

}  // namespace

FeedUpdater::FeedUpdater(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)) {
  // The install target is decided once. The network manager exists only with a configuration, so
  // without a feed nothing can connect.
  installTarget_ = appImageInstallTarget(environment_.appImage);
  if (environment_.configuration) {
    network_ = new QNetworkAccessManager(this);
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  }
}

FeedUpdater::~FeedUpdater() = default;

FeedUpdater& FeedUpdater::shared() {
  // These function-local statics are built on the first call and never deleted, so the updater and
  // the objects it points to live until the process ends.
  static SystemScheduler* const scheduler = new SystemScheduler();
  static MessageBoxUpdatePrompt* const prompt = new MessageBoxUpdatePrompt();
  static const FeedOutcome feed = FeedConfiguration::fromBuildAndEnvironment();
  static FeedUpdater* const updater = new FeedUpdater(Environment{
      feed.configuration,
      QStringLiteral(VELQUIN_VERSION),
      scheduler,
      &SettingsStore::shared(),
      prompt,
      qEnvironmentVariable("APPIMAGE"),
      cacheFolder(),
      [](const QString& program, const QStringList& arguments) {
        QProcess::startDetached(program, arguments);
      },
      [] { QCoreApplication::quit(); },
      [](const QUrl& url) { QDesktopServices::openUrl(url); },
      feed.refusal,
  });
  return *updater;
}

void FeedUpdater::start() {
  // Later calls do nothing, so the aboutToQuit connection and the schedule are set up only once.
  if (started_) return;
  started_ = true;
  if (!environment_.configuration) {
    if (environment_.feedRefusal.isEmpty()) {
      qCInfo(lcUpdates) << "No update feed is configured; updates are never checked";
    } else {
      qCWarning(lcUpdates).noquote() << "The update feed was refused:" << environment_.feedRefusal
                                     << "- updates are never checked";
    }
    return;
  }
  if (QCoreApplication::instance()) {
    // When the program quits, a ready update is installed without a relaunch.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &FeedUpdater::installOnQuit);
  }
  schedule();
  // This notifies the listener that checking is possible now.
  setBusy(false);
}

bool FeedUpdater::hasFeed() const { return environment_.configuration.has_value(); }

// Without a feed this is always true, so the user can ask for a check and see the noFeed message.
bool FeedUpdater::canCheckForUpdates() const { return !environment_.configuration || !busy_; }

bool FeedUpdater::automaticallyChecksForUpdates() const {
  // A missing key counts as on.
  return !environment_.store->contains(checksKey) || environment_.store->boolean(checksKey);
}

void FeedUpdater::setAutomaticallyChecksForUpdates(bool checks) {
  // The comparison runs before storing; after set it would compare the new value with itself.
  const bool changed = checks != automaticallyChecksForUpdates();
  environment_.store->set(checksKey, checks);
  if (changed) schedule();
}

bool FeedUpdater::automaticallyDownloadsUpdates() const {
  return environment_.store->boolean(downloadsKey);
}

void FeedUpdater::setAutomaticallyDownloadsUpdates(bool downloads) {
  environment_.store->set(downloadsKey, downloads);
}

std::optional<Date> FeedUpdater::lastUpdateCheckDate() const {
  if (!environment_.configuration) return std::nullopt;
  const std::optional<QString> stored = environment_.store->string(lastCheckKey);
  if (!stored) return std::nullopt;
  const QDateTime date = QDateTime::fromString(*stored, Qt::ISODateWithMs);
  if (!date.isValid()) return std::nullopt;
  // Milliseconds become seconds as a double; for example, 1500 ms becomes 1.5 s.
  return Date(Seconds(double(date.toMSecsSinceEpoch()) / 1000));
}

void FeedUpdater::schedule() {
  // Both handles are cancelled first, so rescheduling never leaves two timers. A setting that is
  // off, or a missing start(), leaves none.
  firstCheck_.cancel();
  dailyCheck_.cancel();
  if (!environment_.configuration || !started_ || !automaticallyChecksForUpdates()) return;
  // The daily timer starts only when the first check fires, so checks run at 60 s, then every 24 h
  // after that.
  firstCheck_ = environment_.scheduler->after(firstCheckDelay, this, [this] {
    dailyCheck_ = environment_.scheduler->every(checkInterval, this, [this] { check(false); });
    check(false);
  });
}

void FeedUpdater::checkForUpdates() {
  if (!environment_.configuration) {
    environment_.prompt->showMessage(UpdateTexts::noFeed());
    return;
  }
  check(true);
}

void FeedUpdater::setBusy(bool busy) {
  busy_ = busy;
  if (canCheckChanged_) canCheckChanged_();
}

void FeedUpdater::check(bool userStarted) {
  // A check asked for while a check or download runs is dropped silently.
  if (!environment_.configuration || busy_) return;
  setBusy(true);
  if (userStarted) environment_.prompt->showChecking();
  const QUrl feedUrl = environment_.configuration->feedUrl;
  // The signature is fetched only after the feed body arrived. The body is copied into the inner
  // handler so it is still there when the signature arrives.
  fetchBytes(*network_, feedUrl, maxFeedBytes, QStringLiteral("The update feed is larger than 1 MiB."),
             this, [this, userStarted, feedUrl](FetchResult feed) {
               if (!feed.body) {
                 finishCheck(userStarted, feed.error, std::nullopt);
                 return;
               }
               fetchBytes(*network_, signatureUrl(feedUrl), maxSignatureBytes,
                          QStringLiteral("The update feed's signature is too large."), this,
                          [this, userStarted, body = *feed.body](FetchResult signature) {
                            if (!signature.body) {
                              finishCheck(userStarted, signature.error, std::nullopt);
                              return;
                            }
                            checkFetched(userStarted, body, *signature.body);
                          });
             });
}

void FeedUpdater::checkFetched(bool userStarted, const QByteArray& feed, const QByteArray& signature) {
  // Trimming allows a trailing newline in the .sig file. The signature is verified over the exact
  // fetched bytes before parsing.
  const auto decoded = QByteArray::fromBase64Encoding(signature.trimmed(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || !verifySignature(feed, decoded.decoded, environment_.configuration->publicKey)) {
    finishCheck(userStarted, QStringLiteral("The update feed's signature is not valid."), std::nullopt);
    return;
  }
  try {
    const std::vector<FeedItem> items = parseUpdateFeed(feed, environment_.configuration->feedUrl);
    // The last check advances only after the signature is verified and parsing succeeded.
    environment_.store->set(lastCheckKey, isoUtc(environment_.scheduler->wallNow()));
    finishCheck(userStarted, {}, newestUpdate(items, environment_.currentVersion));
  } catch (const UpdateFeedError& error) {
    finishCheck(userStarted, QString::fromUtf8(error.what()), std::nullopt);
  }
}

void FeedUpdater::finishCheck(bool userStarted, const QString& error,
                              const std::optional<FeedItem>& update) {
  // Busy is cleared before any dialog, so checking is already possible again while a modal box is
  // open.
  setBusy(false);
  if (!error.isEmpty()) {
    qCWarning(lcUpdates).noquote() << UpdateTexts::checkFailed(error);
    if (userStarted) environment_.prompt->showProblem(UpdateTexts::checkFailed(error));
  } else if (!update) {
    qCInfo(lcUpdates) << "No newer version";
    if (userStarted) environment_.prompt->showMessage(UpdateTexts::upToDate());
  } else if (userStarted) {
    offer(*update);
  } else if (delegate_ && !delegate_->shouldHandleShowingScheduledUpdate(itemOf(*update), false)) {
    const bool downloaded = ready_ && ready_->version == update->version;
    delegate_->willHandleShowingUpdate(false, itemOf(*update), downloaded ? 1 : 0);
    // Nothing is downloaded again when this version is already ready.
    if (!downloaded && automaticallyDownloadsUpdates() && installTarget_) {
      download(*update, false, false);
    }
  } else {
    offer(*update);
  }
  if (delegate_) delegate_->didFinishUpdateCycle();
}

void FeedUpdater::offer(const FeedItem& update) {
  const UpdateItem item = itemOf(update);
  if (delegate_) {
    // When this same version is already ready, the bool passed here converts to stage 1.
    delegate_->willHandleShowingUpdate(true, item, ready_ && ready_->version == update.version);
    delegate_->didReceiveUserAttention(item);
  }
  const UpdatePrompt::Choice choice =
      environment_.prompt->offerUpdate(item.displayVersion, installTarget_.has_value(),
                                       !update.notes.isEmpty());
  if (delegate_) delegate_->willFinishUpdateSession();
  // The notes URL serves as the download page. It is opened only when the launcher has an openUrl
  // function.
  if (choice == UpdatePrompt::Choice::openDownloadPage && environment_.openUrl) {
    environment_.openUrl(update.notes);
  } else if (choice == UpdatePrompt::Choice::installAndRestart && installTarget_) {
    // An update that is already downloaded is installed directly; otherwise it is downloaded and
    // then installed.
    if (ready_ && ready_->version == update.version) {
      installNow();
    } else {
      download(update, true, true);
    }
  }
}

void FeedUpdater::download(const FeedItem& update, bool installAfter, bool userStarted) {
  // A download is skipped while a check or another download runs. finishCheck clears busy before
  // calling here.
  if (busy_) return;
  const QString folder = environment_.cacheFolder;
  if (!makePrivateFolder(folder)) {
    qCWarning(lcUpdates).noquote() << UpdateTexts::downloadFailed(
        QStringLiteral("The download folder cannot be made."));
    return;
  }
  // A random name makes every download a new file, which downloadFile needs because it opens with
  // NewOnly.
  const QString path =
      folder + QStringLiteral("/update-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  setBusy(true);
  downloadFile(*network_, update.url, update.length, path, this,
               [this, update, path, installAfter, userStarted](const QString& transferError) {
                 setBusy(false);
                 QString error = transferError;
                 if (error.isEmpty() &&
                     !verifyFileSignature(path, update.signature, environment_.configuration->publicKey)) {
                   error = QStringLiteral("The download's signature is not valid.");
                 }
                 if (!error.isEmpty()) {
                   QFile::remove(path);
                   qCWarning(lcUpdates).noquote() << UpdateTexts::downloadFailed(error);
                   if (userStarted) environment_.prompt->showProblem(UpdateTexts::downloadFailed(error));
                   return;
                 }
                 // A previously ready file is replaced, so the cache holds at most one verified
                 // update.
                 if (!readyFile_.isEmpty()) QFile::remove(readyFile_);
                 ready_ = update;
                 readyFile_ = path;
                 qCInfo(lcUpdates).noquote() << "Update" << update.displayVersion << "downloaded and verified";
                 if (delegate_) {
                   delegate_->willInstallUpdateOnQuit(itemOf(update), [this] { installNow(); });
                 }
                 if (installAfter) installNow();
               });
}

bool FeedUpdater::install() {
  // The ready file is deleted only after a successful install. On failure, ready_ stays set, so
  // quitting can try again.
  if (!ready_ || !installTarget_) return false;
  try {
    installAppImage(readyFile_, *installTarget_);
  } catch (const std::exception& error) {
    qCWarning(lcUpdates).noquote() << "Couldn't install the update:" << error.what();
    return false;
  }
  QFile::remove(readyFile_);
  ready_.reset();
  readyFile_.clear();
  return true;
}

void FeedUpdater::installOnQuit() { install(); }

void FeedUpdater::installNow() {
  if (!install()) return;
  // The relaunch uses the install target with "--after-update", and it runs only when install
  // succeeded.
  if (environment_.launch) environment_.launch(*installTarget_, {QStringLiteral("--after-update")});
  if (environment_.quit) environment_.quit();
}

}  // namespace velquin

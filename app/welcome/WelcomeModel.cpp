// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/welcome/WelcomeModel.h"

#include <QDir>

#include <exception>
#include <vector>

#include "app/core/AssignIfChanged.h"
#include "app/core/SettingsKeys.h"
#include "app/welcome/WelcomeTexts.h"

namespace velquin {
namespace {

// Awaits FolderAccess's answer for one folder.
CallbackAwaiter<FolderAnswer> folderAnswer(FolderAccess& access, Folder folder) {
  // access is captured by reference, so the FolderAccess must outlive the wait; the callback
  // handed to request resumes the awaiting coroutine with the answer.
  return whenCalledBack<FolderAnswer>([&access, folder](std::function<void(FolderAnswer)> answer) {
    access.request(folder, std::move(answer));
  });
}

Step stepFor(FolderAnswer answer) {
  switch (answer) {
    case FolderAnswer::listed: return Step::done;
    case FolderAnswer::missing: return Step::missing;
    case FolderAnswer::unreadable: return Step::unreadable;
  }
  // Only reached for a value outside the three answers.
  return Step::blocked;
}

// Awaits one of the model's refreshes; a model already gone answers at once.
CallbackAwaiter<void> refreshed(QPointer<WelcomeModel> model,
                                void (WelcomeModel::*refresh)(std::function<void()>)) {
  return whenCalledBack<void>([model, refresh](std::function<void()> done) {
    // Calls the chosen refresh through its member pointer; a destroyed model calls done at once,
    // so the awaiting poll goes on instead of waiting forever.
    if (model) (model.data()->*refresh)(std::move(done));
    else done();
  });
}

void finish(const std::function<void()>& done) {
  // An empty callback, the default for refreshes, is skipped.
  if (done) done();
}

}  // namespace

Step stepFor(Notifier::AuthorizationStatus status) {
  switch (status) {
    case Notifier::AuthorizationStatus::authorized:
    // Provisional counts as granted, the same as authorized.
    case Notifier::AuthorizationStatus::provisional: return Step::done;
    case Notifier::AuthorizationStatus::denied: return Step::blocked;
    case Notifier::AuthorizationStatus::notDetermined:
    case Notifier::AuthorizationStatus::ephemeral: return Step::todo;
  }
  return Step::todo;
}

Step stepFor(LoginItemStatus status) {
  switch (status) {
    case LoginItemStatus::enabled: return Step::done;
    // A login item needing approval cannot be registered from here, so the step is blocked and
    // turnOnLaunchAtLogin opens the login items list instead.
    case LoginItemStatus::requiresApproval: return Step::blocked;
    case LoginItemStatus::notRegistered:
    case LoginItemStatus::notFound: return Step::todo;
  }
  return Step::todo;
}

// Left empty, so openSettingsURL returns at once for it and a blocked notifications row opens
// nothing.
const QString WelcomeModel::notificationsPane;

QString WelcomeModel::filesAndFoldersPane() {
  return QUrl::fromLocalFile(QDir::homePath()).toString(QUrl::FullyEncoded);
}

WelcomeModel::WelcomeModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

// Cancelling ends the poll's loop; the poll also holds the model only through a QPointer.
WelcomeModel::~WelcomeModel() { polling_.cancel(); }

Step WelcomeModel::folder(Folder folder) const {
  const auto found = folders_.find(folder);
  return found == folders_.end() ? Step::todo : found->second;
}

Step WelcomeModel::foldersStep() const {
  bool allDone = true;
  bool anyTodo = false;
  bool anyBlocked = false;
  bool anyUnreadable = false;
  for (Folder each : allFolders) {
    const Step step = folder(each);
    allDone = allDone && step == Step::done;
    anyTodo = anyTodo || step == Step::todo;
    anyBlocked = anyBlocked || step == Step::blocked;
    anyUnreadable = anyUnreadable || step == Step::unreadable;
  }
  // The checks run in order of precedence: done, blocked, unreadable gives blocked; done, missing,
  // unreadable gives unreadable; done, missing, missing gives missing.
  if (allDone) return Step::done;
  if (anyTodo) return Step::todo;
  if (anyBlocked) return Step::blocked;
  return anyUnreadable ? Step::unreadable : Step::missing;
}

void WelcomeModel::setFolder(Folder folder, Step step) {
  // Emits even when the step is unchanged, unlike the other setters.
  folders_[folder] = step;
  emit foldersChanged();
}

void WelcomeModel::setFolders(const std::map<Folder, Step>& folders) {
  assignIfChanged(folders_, folders, [this] { emit foldersChanged(); });
}

void WelcomeModel::setProblem(const std::optional<QString>& problem) {
  assignIfChanged(problem_, problem, [this] { emit problemChanged(); });
}

void WelcomeModel::setNotificationsProblem(const std::optional<QString>& problem) {
  assignIfChanged(notificationsProblem_, problem, [this] { emit notificationsProblemChanged(); });
}

void WelcomeModel::whenAnythingChanges(QObject* context, const std::function<void()>& changed) {
  // All seven signals share one handler, so each emission runs it once.
  for (auto signal : {&WelcomeModel::notificationsChanged, &WelcomeModel::notificationsProblemChanged,
                      &WelcomeModel::loginItemChanged,
                      &WelcomeModel::foldersChanged, &WelcomeModel::screenshotsChanged,
                      &WelcomeModel::triedSampleChanged, &WelcomeModel::problemChanged}) {
    connect(this, signal, context, changed);
  }
}

void WelcomeModel::startPolling() {
  // The previous poll is cancelled before its Task is replaced.
  polling_.cancel();
  polling_ = poll(QPointer<WelcomeModel>(this), services_.scheduler);
}

Task WelcomeModel::poll(QPointer<WelcomeModel> self, Scheduler& scheduler) {
  if (self) {
    // Folders are read once at the start; the loop below re-reads only notifications, the login
    // item, screenshots and the sample flag.
    auto folders = refreshed(self, &WelcomeModel::refreshFolders);
    co_await folders;
  }
  while (!isCancelled()) {
    if (self) {
      auto status = refreshed(self, &WelcomeModel::refreshStatus);
      co_await status;
    }
    // The pause starts only after the refresh has finished, so refreshes within one poll never
    // overlap; a slow probe lengthens the gap between starts beyond 1.5 s.
    auto pause = sleepFor(scheduler, pollInterval);
    co_await pause;
  }
}

void WelcomeModel::refreshFolders(std::function<void()> done) {
  readFolders(QPointer<WelcomeModel>(this), std::move(done));
}

Task WelcomeModel::readFolders(QPointer<WelcomeModel> self, std::function<void()> done) {
  for (Folder folder : allFolders) {
    // Checked before each folder and again after each await, since the model can be destroyed
    // while an answer is pending.
    if (!self) co_return;
    FolderAccess& access = self->services_.folderAccess;
    if (!access.wasAsked(folder)) {
      // A folder never asked is not listed, so polling alone never sets its asked flag; only
      // request() writes that flag.
      self->setFolder(folder, Step::todo);
      continue;
    }
    // Folders are awaited one at a time, in allFolders order.
    auto answer = folderAnswer(access, folder);
    const FolderAnswer found = co_await answer;
    if (!self) co_return;
    self->setFolder(folder, stepFor(found));
  }
  finish(done);
}

void WelcomeModel::refreshStatus(std::function<void()> done) {
  readStatus(QPointer<WelcomeModel>(this), std::move(done));
}

Task WelcomeModel::readStatus(QPointer<WelcomeModel> self, std::function<void()> done) {
  // The probe is copied into the lambda from the live model, and its answer arrives through the
  // callback.
  auto status = whenCalledBack<Notifier::AuthorizationStatus>(
      [probe = self->services_.authorizationStatus](
          std::function<void(Notifier::AuthorizationStatus)> answer) { probe(std::move(answer)); });
  const Notifier::AuthorizationStatus answer = co_await status;
  if (!self) co_return;
  // The answer is stored in one call, so no field mixes answers from two reads.
  self->storeStatus(answer);
  finish(done);
}

void WelcomeModel::storeStatus(Notifier::AuthorizationStatus status) {
  assignIfChanged(notifications_, stepFor(status), [this] { emit notificationsChanged(); });
  // The notifications problem is cleared only once the step reaches done.
  if (notifications_ == Step::done) setNotificationsProblem(std::nullopt);
  // The login item status, the screenshot setting and the sample flag are read synchronously while
  // the notification answer is stored.
  assignIfChanged(loginItem_, stepFor(services_.loginItem.status()), [this] { emit loginItemChanged(); });
  const Step screenshots = services_.settings.offerScreenshots() ? Step::done : Step::todo;
  assignIfChanged(screenshots_, screenshots, [this] { emit screenshotsChanged(); });
  const bool tried = services_.store.boolean(SettingsKeys::welcomeTriedSample);
  assignIfChanged(triedSample_, tried, [this] { emit triedSampleChanged(); });
}

void WelcomeModel::requestNotifications() {
  // Linux has no permission to ask for: a notification server shows every
  // program's banners. A blocked row opens its pane, if there is one.
  if (notifications_ == Step::blocked) openSettingsURL(notificationsPane);
  refreshStatus([self = QPointer<WelcomeModel>(this)] {
    if (self && self->notifications_ == Step::todo) {
      self->setNotificationsProblem(WelcomeTexts::noNotificationService);
    }
  });
}

void WelcomeModel::turnOnLaunchAtLogin() {
  if (loginItem_ == Step::blocked) {
    // A blocked login item opens the desktop's list of login programs instead of registering.
    services_.openLoginItems();
  } else {
    try {
      services_.loginItem.registerItem();
    } catch (const std::exception& error) {
      // The registration error's text follows the fixed message.
      setProblem(WelcomeTexts::loginProblem + QString::fromStdString(error.what()));
    }
  }
  // Read again so the row shows the result of the registration or of the user's change.
  refreshStatus();
}

void WelcomeModel::requestFolders(std::function<void()> done) {
  askFolders(QPointer<WelcomeModel>(this), std::move(done));
}

Task WelcomeModel::askFolders(QPointer<WelcomeModel> self, std::function<void()> done) {
  std::vector<Folder> asked;
  for (Folder folder : allFolders) {
    if (self->folder(folder) == Step::todo) asked.push_back(folder);
  }
  if (asked.empty()) {
    // With nothing left to ask, the home folder is opened, and done still runs.
    self->openSettingsURL(filesAndFoldersPane());
    finish(done);
    co_return;
  }
  for (Folder folder : asked) {
    auto answer = folderAnswer(self->services_.folderAccess, folder);
    const FolderAnswer found = co_await answer;
    if (!self) co_return;
    self->setFolder(folder, stepFor(found));
  }
  finish(done);
}

void WelcomeModel::enableScreenshots() {
  services_.settings.setOfferScreenshots(true);
  assignIfChanged(screenshots_, Step::done, [this] { emit screenshotsChanged(); });
}

void WelcomeModel::trySample() {
  try {
    services_.prepareSample();
    // A success clears any earlier problem, including one left by the login item.
    setProblem(std::nullopt);
  } catch (const std::exception& error) {
    setProblem(WelcomeTexts::sampleProblem + QString::fromStdString(error.what()));
  }
}

void WelcomeModel::openSettingsURL(const QString& text) {
  if (text.isEmpty()) return;
  const QUrl url(text, QUrl::StrictMode);
  // Strict parsing rejects text with characters that need encoding, so such a URL is dropped
  // without opening anything.
  if (!url.isValid()) return;
  services_.openUrl(url);
}

}  // namespace velquin

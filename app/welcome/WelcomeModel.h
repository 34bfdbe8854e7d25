// SPDX-License-Identifier: GPL-3.0-or-later
// The welcome window's five set-up steps, each read again from where it lives.
//
// Steps start todo and are set whole from one answer of their source: the
// notification permission (authorized or provisional done, denied blocked, else
// todo), the login item (enabled done, requiresApproval blocked, else todo), each
// folder ("folderAsked.<raw>" false: todo, unlisted; true: done when FolderAccess
// lists it, missing when nothing is at its location, unreadable when something is
// there that cannot be listed), the screenshot offer setting and
// "welcomeTriedSample". The folders step is done when all three are, todo while
// any is, else blocked when any is, else unreadable when any is, else missing.
// Every field emits its signal only when its value changes, except that each
// per-folder write emits foldersChanged every time (a whole-map setFolders only
// on a change).
//
// startPolling() cancels the running poll and starts a new one: the folders are
// read once, then the four other sources every 1.5 s on the scheduler until the
// poll is cancelled. The poll holds the model weakly. Actions follow the steps:
// the settings pane opened for a blocked step is "" for notifications (nothing is
// opened: the row never blocks on Linux) and the home folder for the folders.
// "Allow" for notifications reads the status again; when it is still not done no
// notification service is running, and notificationsProblem says so until the
// step is done. Refreshes and actions may interleave; no field
// is ever built from two answers. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <optional>

#include "app/core/AppSettings.h"
#include "app/core/Notifier.h"
#include "app/core/SettingsStore.h"
#include "app/core/Task.h"
#include "app/platform/LoginItemService.h"
#include "app/scheduling/Scheduler.h"
#include "app/welcome/FolderAccess.h"

namespace velquin {

// missing: what the step needs is not there (only folders).
// unreadable: it is there but cannot be read (only folders); nothing here can
// change that.
enum class Step { todo, done, blocked, missing, unreadable };

Step stepFor(Notifier::AuthorizationStatus status);
Step stepFor(LoginItemStatus status);

class WelcomeModel : public QObject {
  Q_OBJECT

 public:
  using AuthorizationProbe = std::function<void(std::function<void(Notifier::AuthorizationStatus)>)>;

  struct Services {
    AuthorizationProbe authorizationStatus;
    LoginItemService& loginItem;
    AppSettings& settings;
    SettingsStore& store;
    FolderAccess& folderAccess;
    Scheduler& scheduler;
    std::function<void(const QUrl&)> openUrl;
    // Opens the desktop's list of programs started at login.
    std::function<void()> openLoginItems;
    // Puts the sample in place and shows it; throws std::exception with the reason.
    std::function<void()> prepareSample;
  };

  static constexpr double pollInterval = 1.5;

  explicit WelcomeModel(Services services, QObject* parent = nullptr);
  ~WelcomeModel() override;

  Step notifications() const { return notifications_; }
  Step loginItem() const { return loginItem_; }
  const std::map<Folder, Step>& folders() const { return folders_; }
  Step folder(Folder folder) const;
  Step foldersStep() const;
  Step screenshots() const { return screenshots_; }
  bool triedSample() const { return triedSample_; }
  const std::optional<QString>& problem() const { return problem_; }
  const std::optional<QString>& notificationsProblem() const { return notificationsProblem_; }
  const Task& polling() const { return polling_; }

  void setFolder(Folder folder, Step step);
  void setFolders(const std::map<Folder, Step>& folders);

  // Runs `changed` in `context` after every signal of the model.
  void whenAnythingChanges(QObject* context, const std::function<void()>& changed);

  void startPolling();
  void cancelPolling() { polling_.cancel(); }

  // Each calls `done`, when given, once the refresh has stored its answers.
  void refreshFolders(std::function<void()> done = {});
  void refreshStatus(std::function<void()> done = {});

  void requestNotifications();
  void turnOnLaunchAtLogin();
  void requestFolders(std::function<void()> done = {});
  void enableScreenshots();
  void trySample();

  // Opens `text` as a strictly parsed URL; an empty or invalid one does nothing.
  void openSettingsURL(const QString& text);

  static const QString notificationsPane;
  static QString filesAndFoldersPane();

 signals:
  void notificationsChanged();
  void notificationsProblemChanged();
  void loginItemChanged();
  void foldersChanged();
  void screenshotsChanged();
  void triedSampleChanged();
  void problemChanged();

 private:
  static Task poll(QPointer<WelcomeModel> self, Scheduler& scheduler);
  static Task readFolders(QPointer<WelcomeModel> self, std::function<void()> done);
  static Task readStatus(QPointer<WelcomeModel> self, std::function<void()> done);
  static Task askFolders(QPointer<WelcomeModel> self, std::function<void()> done);

  void storeStatus(Notifier::AuthorizationStatus status);
  void setProblem(const std::optional<QString>& problem);
  void setNotificationsProblem(const std::optional<QString>& problem);

  Services services_;
  Step notifications_ = Step::todo;
  Step loginItem_ = Step::todo;
  std::map<Folder, Step> folders_;
  Step screenshots_ = Step::todo;
  bool triedSample_ = false;
  std::optional<QString> problem_;
  std::optional<QString> notificationsProblem_;
  Task polling_;
};

}  // namespace velquin

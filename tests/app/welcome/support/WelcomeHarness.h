// SPDX-License-Identifier: GPL-3.0-or-later
// Doubles for the welcome model's services, shared by the model and view tests.
#pragma once

#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>
#include <latch>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/scheduling/VirtualScheduler.h"
#include "app/welcome/Sample.h"
#include "app/welcome/WelcomeModel.h"
#include "tests/app/core/support/CoreTestSupport.h"

namespace velquin::test {

namespace fs = std::filesystem;
using Status = Notifier::AuthorizationStatus;

class FakeLoginItem final : public LoginItemService {
 public:
  FakeLoginItem() : LoginItemService(Environment{}) {}
  LoginItemStatus status() const override { return status_; }
  void registerItem() override {
    ++registered;
    if (failure) throw LoginItemError(*failure);
    status_ = LoginItemStatus::enabled;
  }
  void unregisterItem() override { status_ = LoginItemStatus::notRegistered; }

  LoginItemStatus status_ = LoginItemStatus::notRegistered;
  std::optional<std::string> failure;
  int registered = 0;
};

class CountingWatching final : public ScreenshotWatching {
 public:
  void start() override { ++started; }
  void stop() override {}
  int started = 0;
};

// The welcome model's services as doubles: a settings file in a temporary folder,
// a folder lister that records, refuses or misses by folder name and may wait on
// a latch,
// a login item, a status probe that answers at once or holds its answers, a
// virtual clock, and recorders for the opened URLs, the login-items list and the
// sample.
class WelcomeHarness {
 public:
  WelcomeHarness()
      : store_(fs::path(dir_.path().toStdString()) / "settings.json"),
        settings_(store_),
        access_(
            store_, pool_,
            [this](const fs::path& path) {
              listed_.fetch_add(1);
              if (latch_) latch_->wait();
              const std::string name = path.filename().string();
              if (missing_.contains(name)) return FolderAnswer::missing;
              return refused_.contains(name) ? FolderAnswer::unreadable : FolderAnswer::listed;
            },
            [this](Folder folder) -> std::optional<fs::path> {
              if (folder == unlocated_) return std::nullopt;
              return fs::path("/home/user") / rawValue(folder).toStdString();
            }) {
    test::ensureCoreApplication();
    settings_.setScreenshotWatching(&watching_);
  }

  WelcomeModel::Services services() {
    return WelcomeModel::Services{
        [this](std::function<void(Status)> answer) {
          ++statusReads_;
          if (holdStatus_) held_.push_back(std::move(answer));
          else answer(status_);
        },
        login_,
        settings_,
        store_,
        access_,
        clock_,
        [this](const QUrl& url) { opened_.push_back(url); },
        [this] { ++loginItemsOpened_; },
        [this] {
          if (sampleError_) throw SampleError(sampleError_);
        },
    };
  }

  // Lets every finished listing and queued resumption run.
  void settle() {
    for (int round = 0; round < 20; ++round) test::finishWorkerJobs(pool_);
  }

  void ask(Folder folder) { store_.setBool(folderAskedKey(folder), true); }

  QTemporaryDir dir_;
  SettingsStore store_;
  AppSettings settings_;
  CountingWatching watching_;
  QThreadPool pool_;
  std::atomic<int> listed_{0};
  std::set<std::string> refused_;
  std::set<std::string> missing_;
  std::optional<Folder> unlocated_;
  std::latch* latch_ = nullptr;
  FolderAccess access_;
  FakeLoginItem login_;
  VirtualScheduler clock_;
  Status status_ = Status::notDetermined;
  bool holdStatus_ = false;
  std::vector<std::function<void(Status)>> held_;
  int statusReads_ = 0;
  std::vector<QUrl> opened_;
  int loginItemsOpened_ = 0;
  int sampleError_ = 0;
};

}  // namespace velquin::test

// SPDX-License-Identifier: GPL-3.0-or-later
// The settings tabs' surroundings for one test: a settings file of its own, the
// update controller over a recording backend, a login item whose answers the test
// sets, and a folder chooser that answers what the test queued.
#pragma once

#include <QString>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/platform/LoginItemService.h"
#include "app/settings/DetectionSettingsModel.h"
#include "app/settings/GeneralSettingsModel.h"
#include "app/updates/UpdateController.h"
#include "tests/app/updates/support/FakeUpdaterBackend.h"
#include "tests/app/updates/support/TemporarySettings.h"

namespace velquin::test {

// A login item whose state the test sets directly; register and unregister go through change, so a
// queued failure is thrown once and the next call succeeds.
class FakeLoginItem final : public LoginItemService {
 public:
  FakeLoginItem() : LoginItemService(Environment{}) {}
  LoginItemStatus status() const override { return state; }
  void registerItem() override { change(LoginItemStatus::enabled); }
  void unregisterItem() override { change(LoginItemStatus::notRegistered); }

  LoginItemStatus state = LoginItemStatus::notRegistered;
  std::optional<std::string> failWith;

 private:
  void change(LoginItemStatus next) {
    // std::exchange takes the message and clears failWith in one step, so a failure happens only
    // once.
    if (failWith) throw LoginItemError(*std::exchange(failWith, std::nullopt));
    state = next;
  }
};

// Member order matters: the temporary settings are built before the settings and the update
// controller that use its store, and the backend before the controller.
class SettingsHarness {
 public:
  explicit SettingsHarness(LoginItemService* loginItem = nullptr, QString version = QStringLiteral("1.4"),
                           QString build = QStringLiteral("87"))
      : settings_(temporary_.store()),
        updates_(backend_, temporary_.store()),
        loginItem_(loginItem ? *loginItem : fakeLogin_) {
    // The login item is set on the settings before the general model is built in place, which is
    // why both models are held in optionals.
    settings_.setLoginItem(&loginItem_);
    general_.emplace(settings_, updates_, loginItem_,
                     GeneralSettingsModel::Environment{
                         [this](const std::optional<std::filesystem::path>& start) {
                           // Every start folder the chooser is asked with is recorded, whether or
                           // not an answer is queued.
                           chooserStarts.push_back(start);
                           // An empty queue answers with an empty optional, the same as a
                           // cancelled chooser.
                           if (chooserAnswers.empty()) return std::optional<std::filesystem::path>();
                           auto answer = chooserAnswers.front();
                           chooserAnswers.pop_front();
                           return answer;
                         },
                         QStringLiteral("/data/u"),
                         version,
                         build,
                         [this] { return now; },
                         "en",
                     });
    // Both models get the "en" locale, which the expected English texts depend on.
    detection_.emplace(settings_, "en");
  }

  SettingsStore& store() { return temporary_.store(); }
  AppSettings& settings() { return settings_; }
  FakeUpdaterBackend& backend() { return backend_; }
  UpdateController& updates() { return updates_; }
  FakeLoginItem& fakeLogin() { return fakeLogin_; }
  GeneralSettingsModel& general() { return *general_; }
  DetectionSettingsModel& detection() { return *detection_; }

  std::deque<std::optional<std::filesystem::path>> chooserAnswers;
  std::vector<std::optional<std::filesystem::path>> chooserStarts;
  // A fixed start time keeps relative texts such as "yesterday" stable from run to run.
  Date now = Date(Seconds(1'800'000'000));

 private:
  TemporarySettings temporary_;
  AppSettings settings_;
  FakeUpdaterBackend backend_;
  UpdateController updates_;
  FakeLoginItem fakeLogin_;
  LoginItemService& loginItem_;
  std::optional<GeneralSettingsModel> general_;
  std::optional<DetectionSettingsModel> detection_;
};

}  // namespace velquin::test

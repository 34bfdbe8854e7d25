// SPDX-License-Identifier: GPL-3.0-or-later
// A Notifier that keeps the redaction banners it was asked to post and shows
// nothing.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "app/core/Notifier.h"

namespace velquin::test {

class RecordingNotifier final : public Notifier {
 public:
  void postRedacted(const std::vector<TrayEntry>& entries, const QString& batchTitle,
                    const QStringList& batchFailures = {}) override {
    posts.push_back({entries, batchTitle});
    failures.push_back(batchFailures);
  }
  void postUpdateAvailable(const QString&, bool) override {}
  void clearUpdateNotice() override {}
  void postNotice(const QString&, const QString&, ShownFile) override {}
  void authorizationStatus(std::function<void(AuthorizationStatus)>) override {}

  std::vector<std::pair<std::vector<TrayEntry>, QString>> posts;
  std::vector<QStringList> failures;  // one list per post
};

}  // namespace velquin::test

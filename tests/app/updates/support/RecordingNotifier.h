// SPDX-License-Identifier: GPL-3.0-or-later
// A Notifier that records the update banners posted and cleared.
#pragma once

#include <QString>

#include <vector>

#include "app/core/Notifier.h"

namespace velquin::test {

// Only the two update-notice calls are recorded. The redacted and notice posts are ignored, and
// authorization is granted at once by calling done before this method returns.
class RecordingNotifier final : public Notifier {
 public:
  struct Banner {
    QString version;
    bool readyToInstall;
    bool operator==(const Banner&) const = default;
  };

  void postRedacted(const std::vector<TrayEntry>&, const QString&, const QStringList& = {}) override {}
  // Each call appends a banner, so repeated posts appear as repeated entries, in the order they
  // were made.
  void postUpdateAvailable(const QString& version, bool readyToInstall) override {
    banners.push_back({version, readyToInstall});
  }
  // A clear is only counted. It does not remove anything from banners.
  void clearUpdateNotice() override { ++clears; }
  void postNotice(const QString&, const QString&, ShownFile) override {}
  void authorizationStatus(std::function<void(AuthorizationStatus)> done) override {
    done(AuthorizationStatus::authorized);
  }

  std::vector<Banner> banners;
  int clears = 0;
};

}  // namespace velquin::test

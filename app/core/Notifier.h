// SPDX-License-Identifier: GPL-3.0-or-later
// The user-notification service: banners for finished batches and for updates.
//
// GUI thread only. Posting returns at once and never reports a failure to the
// caller; a banner that cannot be shown is dropped. authorizationStatus answers
// once, asynchronously, on the GUI thread. What a redaction or update banner says
// and what a click on it does are decided by Banners; a notice says what its
// poster gives it.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <vector>

#include "library/tray/TrayEntry.h"

namespace velquin {

class Notifier {
 public:
  enum class AuthorizationStatus { notDetermined, denied, authorized, provisional, ephemeral };

  virtual ~Notifier() = default;

  // A finished batch: its copies and the notes of the documents whose copy could
  // not be written. Nothing when both are empty.
  virtual void postRedacted(const std::vector<TrayEntry>& entries, const QString& batchTitle,
                            const QStringList& failures = {}) = 0;
  // Replaces an update banner that is still shown.
  virtual void postUpdateAvailable(const QString& version, bool readyToInstall) = 0;
  virtual void clearUpdateNotice() = 0;
  // A banner that informs. With `shows` set, its Show action reveals the file
  // `shows` names when the banner is clicked (nothing when that file does not
  // exist); without, the banner offers no action at all.
  using ShownFile = std::function<std::filesystem::path()>;
  virtual void postNotice(const QString& title, const QString& body, ShownFile shows) = 0;
  virtual void authorizationStatus(std::function<void(AuthorizationStatus)> done) = 0;
};

}  // namespace velquin

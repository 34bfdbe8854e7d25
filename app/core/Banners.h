// SPDX-License-Identifier: GPL-3.0-or-later
// What each notification banner says, and what a click on one does.
//
// redacted(): nothing for no entries and no failures. One entry: identifier its
// id, title "<original's name>: <summary>", body "Saved next to the original as
// <copy's name>" ("Saved in Velquin's folder as …" when the app owns the copy,
// "Saved in <folder> as …" when it lies in a folder of the user's choosing, the
// folder shown as the settings window shows it, "~/…" inside `home`). Names and
// folders are shown through shownName (PathText.h): no direction control of a
// file's name turns the banner's text around.
// Several: identifier the first entry's id, title "<batch title> redacted", the
// fixed tray body. User info "paths": every copy's path, in entry order, also for
// one copy. A batch with failures says so: with copies, the body gains a line
// "<failed> of <all> not redacted: <first failure's note>"; with none, the banner
// (identifier empty, no paths) is titled "<batch title> not redacted" and its
// body is the first failure's note. updateAvailable(): identifier "update", user info "update" = version.
//
// clickAction() reads a banner's user info: "update" present (any value) means
// the update, whatever else it holds; else "paths" when it is a list of strings,
// else "path" as a list of one when it is a string; else nothing to reveal.
// Every function is pure.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <vector>

#include "library/tray/TrayEntry.h"

namespace velquin::Banners {

inline constexpr char updateIdentifier[] = "update";

struct Banner {
  QString identifier;
  QString title;
  QString body;
  QVariantMap userInfo;

  friend bool operator==(const Banner&, const Banner&) = default;
};

std::optional<Banner> redacted(const std::vector<TrayEntry>& entries, const QString& batchTitle,
                               const QStringList& failures = {}, const QString& home = {});
Banner updateAvailable(const QString& version, bool readyToInstall);

struct ClickAction {
  bool installUpdate = false;
  QStringList pathsToReveal;  // empty: nothing to reveal

  friend bool operator==(const ClickAction&, const ClickAction&) = default;
};

ClickAction clickAction(const QVariantMap& userInfo);

}  // namespace velquin::Banners

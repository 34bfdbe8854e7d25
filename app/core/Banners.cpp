// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/Banners.h"

#include <QFile>

#include "app/core/PathText.h"
#include "app/core/ShellTexts.h"

namespace velquin::Banners {
namespace {

// Native path bytes as a QString, the form the "paths" user info carries and clickAction() hands
// back.
QString text(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

// Where the one copy lies, in the words of the banner.
QString oneCopyBody(const TrayEntry& entry, const QString& home) {
  const QString copyName = shownFileName(entry.redacted);
  const std::filesystem::path folder = entry.redacted.parent_path();
  // A copy the app owns, or one beside its original, gets the fixed body. Only a copy in another
  // folder names that folder.
  if (entry.ownedByApp || folder == entry.original.parent_path()) {
    return ShellTexts::oneCopyBannerBody(entry.ownedByApp, copyName);
  }
  return ShellTexts::copyInFolderBannerBody(shownFolder(folder, home), copyName);
}

// The id's text in capitals, used as the banner's identifier.
QString uuidText(const Uuid& id) { return QString::fromStdString(id.toString()).toUpper(); }

// The value as a list when it is a list whose every element is a string.
std::optional<QStringList> stringList(const QVariant& value) {
  // A QStringList passes as it is. A QVariantList passes only when every element is a QString, so
  // a single non-string element rejects the whole list and clickAction() falls back to "path".
  if (value.metaType() == QMetaType::fromType<QStringList>()) return value.toStringList();
  if (value.metaType() != QMetaType::fromType<QVariantList>()) return std::nullopt;
  QStringList list;
  for (const QVariant& element : value.toList()) {
    if (element.metaType() != QMetaType::fromType<QString>()) return std::nullopt;
    list << element.toString();
  }
  return list;
}

}  // namespace

std::optional<Banner> redacted(const std::vector<TrayEntry>& entries, const QString& batchTitle,
                               const QStringList& failures, const QString& home) {
  if (entries.empty() && failures.isEmpty()) return std::nullopt;
  Banner banner;
  // With failures only there is no copy to show, so the identifier stays empty and no "paths" are
  // set.
  if (entries.empty()) {
    banner.title = ShellTexts::failedBannerTitle(batchTitle);
    banner.body = failures.front();
    return banner;
  }
  banner.identifier = uuidText(entries.front().id);
  if (entries.size() == 1) {
    const TrayEntry& entry = entries.front();
    banner.title =
        ShellTexts::oneCopyBannerTitle(shownFileName(entry.original), QString::fromStdString(entry.summary));
    banner.body = oneCopyBody(entry, home);
  } else {
    banner.title = ShellTexts::severalCopiesBannerTitle(batchTitle);
    banner.body = ShellTexts::severalCopiesBannerBody();
  }
  if (!failures.isEmpty()) {
    // For example, 2 copies and 1 failure give "1 of 3". Only the first failure's note is shown.
    const auto failed = static_cast<std::int64_t>(failures.size());
    banner.body += QLatin1Char('\n') +
                   ShellTexts::partialFailureTitle(failed, failed + static_cast<std::int64_t>(entries.size())) +
                   QStringLiteral(": ") + failures.front();
  }
  QStringList paths;
  // Paths follow entry order, and a single copy also gets a one-element list.
  for (const TrayEntry& entry : entries) paths << text(entry.redacted);
  banner.userInfo.insert(QStringLiteral("paths"), paths);
  return banner;
}

Banner updateAvailable(const QString& version, bool readyToInstall) {
  Banner banner;
  banner.identifier = QString::fromLatin1(updateIdentifier);
  banner.title = ShellTexts::updateBannerTitle(version);
  banner.body = ShellTexts::updateBannerBody(readyToInstall);
  banner.userInfo.insert(QStringLiteral("update"), version);
  return banner;
}

ClickAction clickAction(const QVariantMap& userInfo) {
  ClickAction action;
  // Checked first, so "update" wins even when paths are present too.
  if (userInfo.contains(QStringLiteral("update"))) {
    action.installUpdate = true;
    return action;
  }
  // An empty list of strings still counts here: it leaves nothing to reveal and "path" is not
  // tried.
  if (std::optional<QStringList> paths = stringList(userInfo.value(QStringLiteral("paths")))) {
    action.pathsToReveal = *paths;
    return action;
  }
  const QVariant path = userInfo.value(QStringLiteral("path"));
  if (path.metaType() == QMetaType::fromType<QString>()) {
    action.pathsToReveal = QStringList{path.toString()};
  }
  return action;
}

}  // namespace velquin::Banners

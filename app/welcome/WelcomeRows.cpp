// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/welcome/WelcomeRows.h"

#include "app/welcome/WelcomeTexts.h"

namespace velquin {
namespace {

RowSpec row(Step step, const QString& title, const QString& detail, const QString& action) {
  RowSpec spec{step,
               title,
               detail,
               action,
               Glyph::circle,
               Tint::secondary,
               WelcomeTexts::toDo,
               {},
               step == Step::todo || step == Step::blocked,
               std::nullopt};
  if (step == Step::done) {
    spec.icon = Glyph::checkmarkCircleFill;
    spec.tint = Tint::green;
    spec.accessibleName = WelcomeTexts::done;
  } else if (step == Step::blocked || step == Step::missing || step == Step::unreadable) {
    spec.icon = Glyph::exclamationmarkCircleFill;
    spec.tint = Tint::orange;
    // Blocked, missing and unreadable share one glyph and tint, and only the accessible name tells
    // them apart.
    spec.accessibleName = step == Step::blocked   ? WelcomeTexts::turnedOff
                          : step == Step::missing ? WelcomeTexts::notFound
                                                  : WelcomeTexts::cannotBeRead;
  }
  // Only a blocked step gets a note here; rows() may then set or replace the note of the folders
  // and notifications rows.
  if (step == Step::blocked) spec.note = WelcomeTexts::blockedLine;
  return spec;
}

// One line per folder that is missing or cannot be read.
QString missingFolders(const WelcomeModel& model, const std::array<QString, allFolders.size()>& names) {
  QStringList lines;
  // names[index] must name allFolders[index]. For example, Desktop missing and Downloads
  // unreadable give "Desktop folder not found\nDownloads folder can't be read".
  for (std::size_t index = 0; index < allFolders.size(); ++index) {
    const Step step = model.folder(allFolders[index]);
    if (step == Step::missing) lines << WelcomeTexts::folderNotFound(names[index]);
    if (step == Step::unreadable) lines << WelcomeTexts::folderCannotBeRead(names[index]);
  }
  // With no missing or unreadable folder this returns an empty string, not an absent note.
  return lines.join(QLatin1Char('\n'));
}

FolderLabel folderLabel(const QString& name, Step step) {
  switch (step) {
    case Step::done: return {name, Glyph::checkmark, Tint::green};
    case Step::blocked:
    case Step::missing:
    case Step::unreadable: return {name, Glyph::xmark, Tint::orange};
    case Step::todo: break;
  }
  return {name, Glyph::minus, Tint::secondary};
}

}  // namespace

std::array<RowSpec, welcomeRowCount> rows(const WelcomeModel& model) {
  using namespace WelcomeTexts;
  // A blocked step gets a button that leads to the system's settings instead of asking again.
  const auto unlessBlocked = [](Step step, const QString& blocked, const QString& otherwise) {
    return step == Step::blocked ? blocked : otherwise;
  };
  RowSpec folders = row(model.foldersStep(), foldersTitle, foldersDetail,
                        unlessBlocked(model.foldersStep(), openSettings, allow));
  // The labels always come in Desktop, Documents, Downloads order, whatever each folder's step is.
  folders.folders = {folderLabel(desktop, model.folder(Folder::desktop)),
                     folderLabel(documents, model.folder(Folder::documents)),
                     folderLabel(downloads, model.folder(Folder::downloads))};
  // A blocked folders step keeps the blocked line from row(), while a missing or unreadable one
  // gets one line per affected folder.
  if (model.foldersStep() == Step::missing || model.foldersStep() == Step::unreadable) folders.note = missingFolders(model, {desktop, documents, downloads});
  RowSpec notifications = row(model.notifications(), notificationsTitle, notificationsDetail,
                              unlessBlocked(model.notifications(), openSettings, allow));
  // A notifications problem replaces the note, including the blocked line row() set for a blocked
  // step.
  if (model.notificationsProblem()) notifications.note = model.notificationsProblem();
  return {
      notifications,
      row(model.loginItem(), loginTitle, loginDetail, unlessBlocked(model.loginItem(), openLoginItems, turnOn)),
      folders,
      row(model.screenshots(), screenshotsTitle, screenshotsDetail, turnOn),
      row(model.triedSample() ? Step::done : Step::todo, sampleTitle, sampleDetail, showSample),
  };
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// What the tray menu reads, for its tests: a tray on virtual time and an updater
// over a fake backend that can check; findAction() looks an action up by title.
#pragma once

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

#include "app/platform/ClipboardWriter.h"
#include "app/platform/FileRevealer.h"
#include "app/scheduling/VirtualScheduler.h"
#include "app/tray/ThumbnailGenerator.h"
#include "app/tray/Tray.h"
#include "app/updates/UpdateController.h"
#include "tests/app/support/TrayTestSupport.h"
#include "tests/app/updates/support/FakeUpdaterBackend.h"
#include "tests/app/updates/support/TemporarySettings.h"

namespace velquin {

struct MenuSources {
  MenuSources() { backend.canCheck = true; }

  // Adds one copy (a small real PNG) to the tray and waits until it is listed.
  void addCopy() {
    const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "copy.png";
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(QString::fromStdString(file.string())));
    test::addAndWait(tray, test::trayEntry(file, file, scheduler.wallNow()));
  }

  QTemporaryDir folder;
  VirtualScheduler scheduler{Date(Seconds(1797076800.0))};  // 2026-12-12 12:00:00 UTC
  FileThumbnailGenerator generator;
  SystemClipboardWriter clipboard;
  RecordingFileRevealer revealer;
  Tray tray{TrayServices{scheduler, generator, clipboard, revealer, "/nowhere"}};
  test::TemporarySettings settings;
  test::FakeUpdaterBackend backend;
  UpdateController updates{backend, settings.store()};
};

inline QAction* findAction(QMenu& menu, const QString& title) {
  for (QAction* action : menu.actions()) {
    if (action->text() == title) return action;
  }
  ADD_FAILURE() << title.toStdString();
  return nullptr;
}

}  // namespace velquin

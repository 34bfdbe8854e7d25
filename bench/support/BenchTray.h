// SPDX-License-Identifier: GPL-3.0-or-later
// A tray over real PNG files in a temporary folder, with the recording desktop
// services and virtual clock its views need, for benchmarks that paint tray
// content. `addCopy` returns once the entry is in the tray with its thumbnails,
// and throws when that does not happen within 30 s.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/platform/ClipboardWriter.h"
#include "app/platform/FileRevealer.h"
#include "app/platform/MotionPreference.h"
#include "app/scheduling/VirtualScheduler.h"
#include "app/tray/DragStarter.h"
#include "app/tray/ThumbnailGenerator.h"
#include "app/tray/Tray.h"
#include "app/tray/TrayView.h"

namespace velquin::bench {

struct BenchTray {
  // A 360 x 300 PNG of one colour named `name` in the folder.
  std::filesystem::path image(const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(folder.path().toStdString()) / name;
    QImage picture(360, 300, QImage::Format_RGB32);
    picture.fill(QColor(60, 120, 200));
    picture.save(QString::fromStdString(path.string()));
    return path;
  }

  void addCopy(const std::filesystem::path& original, const std::filesystem::path& redacted) {
    TrayEntry entry;
    entry.id = Uuid::random();
    entry.original = original;
    entry.redacted = redacted;
    entry.summary = "3 items redacted";
    entry.details = {"saved in Velquin's folder"};
    entry.date = scheduler.wallNow();
    bool done = false;
    tray.add(entry, [&] { done = true; });
    if (!QTest::qWaitFor([&] { return done; }, 30000)) throw std::runtime_error("the copy was not added");
  }

  TrayViewServices viewServices() { return TrayViewServices{scheduler, revealer, motion, qtDragStarter()}; }

  QTemporaryDir folder;
  VirtualScheduler scheduler{currentDate()};
  FileThumbnailGenerator generator;
  RecordingClipboardWriter clipboard;
  RecordingFileRevealer revealer;
  SettableMotionPreference motion;
  Tray tray{TrayServices{scheduler, generator, clipboard, revealer, "/nowhere"}};
};

}  // namespace velquin::bench

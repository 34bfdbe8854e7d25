// SPDX-License-Identifier: GPL-3.0-or-later
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/platform/ClipboardWriter.h"
#include "app/platform/FileRevealer.h"
#include "app/scheduling/VirtualScheduler.h"
#include "app/tray/Tray.h"
#include "tests/app/support/PrivateXServer.h"
#include "tests/app/support/QtTestApplication.h"
#include "tests/app/support/ScriptedThumbnailGenerator.h"
#include "tests/app/support/TrayTestSupport.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;

// The real clipboard of an X server, read by xclip as another program would. xclip
// runs asynchronously: this process's event loop serves the clipboard it owns.
class TrayClipboard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::PrivateXServer::instance();
    test::ensureGuiApplication();
  }

  TrayEntry entry(const std::string& name) {
    const fs::path folder = folder_.path().toStdString();
    const TrayEntry made =
        test::trayEntry(folder / "original.png", folder / name, scheduler_.wallNow());
    QFile file(QString::fromStdString(made.redacted.string()));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("copy");
    return made;
  }

  void add(const TrayEntry& made) { test::addAndWait(tray_, made); }

  static QByteArray clipboardAs(const QString& type) {
    QProcess xclip;
    xclip.start("xclip", {"-o", "-selection", "clipboard", "-t", type});
    EXPECT_TRUE(test::runEventsUntil([&] { return xclip.state() == QProcess::NotRunning; }, 30000));
    return xclip.readAllStandardOutput();
  }

  static QByteArray uriOf(const TrayEntry& made) {
    return QUrl::fromLocalFile(QString::fromStdString(made.redacted.string()))
        .toEncoded(QUrl::FullyEncoded);
  }

  QTemporaryDir folder_;
  VirtualScheduler scheduler_;
  test::ScriptedThumbnailGenerator generator_;
  SystemClipboardWriter clipboard_;
  RecordingFileRevealer revealer_;
  Tray tray_{TrayServices{scheduler_, generator_, clipboard_, revealer_, "/nowhere"}};
};

TEST_F(TrayClipboard, CopiedEntriesPasteAsFileUrisInOrder) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  const TrayEntry spaced = entry("my copy_r.png");
  const TrayEntry plain = entry("report_r.pdf");
  add(spaced);
  add(plain);
  EXPECT_EQ(tray_.copyToPasteboard({spaced, plain}), 2);

  const QByteArray uris = clipboardAs("text/uri-list");
  EXPECT_TRUE(uriOf(spaced).contains("my%20copy_r.png"));
  EXPECT_EQ(uris.split('\n').at(0).trimmed(), uriOf(spaced)) << uris.toStdString();
  EXPECT_EQ(uris.split('\n').at(1).trimmed(), uriOf(plain)) << uris.toStdString();
  EXPECT_EQ(clipboardAs("x-special/gnome-copied-files"),
            "copy\n" + uriOf(spaced) + "\n" + uriOf(plain));
}

TEST_F(TrayClipboard, CopyOfOnlyMissingEntriesLeavesTheClipboardAsItWas) {
  const TrayEntry gone = entry("gone_r.png");
  add(gone);
  QGuiApplication::clipboard()->setText("set before", QClipboard::Clipboard);
  fs::remove(gone.redacted);
  tray_.refreshMissing();
  EXPECT_EQ(tray_.copyToPasteboard({gone}), 0);
  EXPECT_EQ(clipboardAs("UTF8_STRING"), "set before");
}

}  // namespace
}  // namespace velquin

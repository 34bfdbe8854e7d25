// SPDX-License-Identifier: GPL-3.0-or-later
// welcome-probe [--hold-first-poll] [--sample FILE]
//
// Shows the welcome window over the real services of this process's environment
// (session bus, XDG folders and autostart, settings file), with the sample read
// from FILE (default: the bundled one), and reports on standard output:
//   SHOWN <window id>                each time the window comes on screen;
//   STATUS                           at each read of the notification permission;
//   LIST <folder>                    at each listing of a user folder;
//   REVEAL <file>                    for each file shown in the file manager;
//   ROW <i> icon=<glyph> button=<label|-> at=<x>,<y> note=<0|1> folders=<glyphs|->
//   PROBLEM <text|->, SIZE <w>x<h>, END
//                                    the rows as drawn, after every change of the
//                                    model and on "rows";
//   HIDDEN                           when the window was closed.
// Standard input takes one command a line: "go" answers the first permission read
// when --hold-first-poll held it, "show" shows the window again, "rows" prints the
// rows, "quit" ends.
#include <QApplication>
#include <QCommandLineParser>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <mutex>
#include <string>
#include <unistd.h>

#include "app/core/AppSettings.h"
#include "app/core/SettingsStore.h"
#include "app/platform/LoginItemService.h"
#include "app/scheduling/SystemScheduler.h"
#include "app/linux/NotificationPermissionProbe.h"
#include "app/welcome/FolderAccess.h"
#include "app/welcome/Sample.h"
#include "app/welcome/StepRow.h"
#include "app/welcome/TintedGlyph.h"
#include "app/welcome/WelcomeView.h"
#include "app/welcome/WelcomeWindowController.h"

namespace velquin::harness {
namespace {

std::mutex outputLock;

void say(const QString& line) {
  std::lock_guard lock(outputLock);
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

QString glyphName(Glyph glyph) {
  switch (glyph) {
    case Glyph::circle: return "circle";
    case Glyph::checkmarkCircleFill: return "checkmark.circle.fill";
    case Glyph::exclamationmarkCircleFill: return "exclamationmark.circle.fill";
    case Glyph::checkmark: return "checkmark";
    case Glyph::xmark: return "xmark";
    case Glyph::minus: return "minus";
    default: return "other";
  }
}

class PrintingRevealer final : public FileRevealer {
 public:
  void reveal(const std::vector<std::filesystem::path>& paths) override {
    for (const auto& path : paths) say("REVEAL " + QString::fromStdString(path.string()));
  }
};

void printRows(WelcomeWindowController& controller) {
  WelcomeView& view = controller.view();
  for (std::size_t index = 0; index < welcomeRowCount; ++index) {
    StepRow& row = view.row(index);
    const bool button = row.button().isVisibleTo(&controller.window());
    const QPoint centre = row.button().mapToGlobal(row.button().rect().center());
    QStringList folders;
    for (TintedGlyph* label : row.folderLabels().findChildren<TintedGlyph*>()) {
      folders << glyphName(label->glyph()) + ":" + label->parentWidget()->accessibleName();
    }
    say(QString("ROW %1 icon=%2 button=%3 at=%4,%5 note=%6 folders=%7")
            .arg(index)
            .arg(glyphName(row.icon().glyph()), button ? row.button().text().replace(' ', '_') : "-")
            .arg(centre.x())
            .arg(centre.y())
            .arg(row.note().isVisibleTo(&controller.window()) ? 1 : 0)
            .arg(folders.isEmpty() ? "-" : folders.join(',')));
  }
  QLabel& problem = view.problem();
  say("PROBLEM " + (problem.isVisibleTo(&controller.window()) ? problem.text() : QString("-")));
  say(QString("SIZE %1x%2").arg(view.width()).arg(view.height()));
  say("END");
}

// Reports the window's hiding, and its showing once it is exposed, with its rows.
class ShowWatcher final : public QObject {
 public:
  explicit ShowWatcher(WelcomeWindowController& controller) : controller_(controller) {
    connect(&exposed_, &QTimer::timeout, this, [this] {
      QWindow* handle = controller_.window().windowHandle();
      if (!handle || !handle->isExposed()) return;
      exposed_.stop();
      say(QString("SHOWN %1").arg(controller_.window().winId()));
      printRows(controller_);
    });
    controller_.window().installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide) {
      exposed_.stop();
      say("HIDDEN");
    }
    if (event->type() == QEvent::Show) exposed_.start(20);
    return QObject::eventFilter(watched, event);
  }

 private:
  WelcomeWindowController& controller_;
  QTimer exposed_;
};

}  // namespace
}  // namespace velquin::harness

int main(int argc, char** argv) {
  using namespace velquin;
  using namespace velquin::harness;
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QCommandLineParser parser;
  parser.addOption({"hold-first-poll", "Answer the first permission read after \"go\"."});
  parser.addOption({"sample", "The sample picture.", "file"});
  parser.process(application);

  bool holding = parser.isSet("hold-first-poll");
  std::function<void()> release;
  const std::filesystem::path sample =
      parser.isSet("sample") ? std::filesystem::path(parser.value("sample").toStdString()) : bundledSamplePath();

  SettingsStore& store = SettingsStore::shared();
  AppSettings& settings = AppSettings::shared();
  LoginItemService& loginItem = LoginItemService::shared();
  SystemScheduler scheduler;
  PrintingRevealer revealer;
  FolderAccess access(store, *QThreadPool::globalInstance(), [](const std::filesystem::path& folder) {
    say("LIST " + QString::fromStdString(folder.string()));
    return listFolder(folder);
  });
  const NotificationPermissionProbe permission;
  WelcomeWindowController controller(WelcomeModel::Services{
      [&](std::function<void(Notifier::AuthorizationStatus)> answer) {
        auto read = [&permission, answer = std::move(answer)] {
          permission([answer](Notifier::AuthorizationStatus status) {
            say("STATUS");
            answer(status);
          });
        };
        if (holding) {
          holding = false;
          release = std::move(read);
        } else {
          read();
        }
      },
      loginItem,
      settings,
      store,
      access,
      scheduler,
      [](const QUrl& url) { say("OPEN " + url.toString()); },
      [] { say("OPEN login items"); },
      [&] { prepareSample(sample, settings.outputFolder(), revealer); },
  });
  WelcomeModel& model = controller.model();
  model.whenAnythingChanges(&controller, [&controller] {
    QTimer::singleShot(0, &controller, [&controller] { printRows(controller); });
  });
  ShowWatcher watcher(controller);

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  std::string pending;
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[256];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) {
      input.setEnabled(false);
      return;
    }
    pending.append(buffer, std::size_t(count));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const std::string command = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (command == "go" && release) std::exchange(release, {})();
      if (command == "show") controller.show();
      if (command == "rows") printRows(controller);
      if (command == "quit") QApplication::quit();
    }
  });

  controller.show();
  return application.exec();
}

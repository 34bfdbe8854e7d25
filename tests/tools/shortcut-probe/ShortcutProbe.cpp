// SPDX-License-Identifier: GPL-3.0-or-later
// shortcut-probe [--stored JSON] [--marker JSON] [--menu] [--main-menu]
//                [--answers ok,force,...]
// A window with a shortcut recorder for the name "openTray" (first in the focus
// order) and a second field "next", over the real X11 hot keys. One line on
// standard output per event:
//   WINDOW <id>, FIELD <centre x> <centre y> <x> <y> <width> <height>, READY
//   DOWN <description>, UP <description>      a hot key of a name fired
//   STORED <stored JSON>|none                 the slot changed
//   CHANGE <description>|none                 the recorder's change callback
//   ACTIVE true|false                         recording started or ended
//   ENABLED true|false                        the registration status changed
//   BEEP, ALERT <message key> <message>       a refused key, an alert (answered
//                                             by the next of --answers; "ok")
//   FOCUS <object name>, MENU <id>, HOVER <item>
//   KEY <X keycode> <X modifier state>         a key press the field "next" got
// --stored seeds the slot, --marker stores a second name "marker" whose hot key
// lets a test know that every earlier key event has been handled, --menu opens a
// menu, --main-menu gives the recorder a tray menu with "Quit Velquin" on Ctrl+Q.
// A line "hide" or "close" on standard input hides or closes the window, which
// then says HIDDEN; a line "text" asks for the field's text: TEXT <text>.
#include <QApplication>
#include <QCommandLineParser>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <deque>

#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/MemoryDefaultsStore.h"
#include "GlobalShortcuts/Recorder.h"
#include "GlobalShortcuts/RecorderServices.h"
#include "GlobalShortcuts/ShortcutCenter.h"
#include "GlobalShortcuts/X11Shortcuts.h"

namespace {

using namespace GlobalShortcuts;

void say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

QString yesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

class PrintingBeeper : public Beeper {
 public:
  void beep() override { say(QStringLiteral("BEEP")); }
};

class ScriptedAlerts : public AlertPresenter {
 public:
  explicit ScriptedAlerts(QStringList answers) : answers_(answers.begin(), answers.end()) {}

  AlertResponse present(QWidget*, const Alert& alert) override {
    say(QStringLiteral("ALERT %1 %2").arg(alert.messageKey, alert.message));
    QString answer = QStringLiteral("ok");
    if (!answers_.empty()) {
      answer = answers_.front();
      answers_.pop_front();
    }
    return answer == QLatin1String("force") ? AlertResponse::secondButton
                                            : AlertResponse::firstButton;
  }

 private:
  std::deque<QString> answers_;
};

QString describe(const std::optional<Shortcut>& shortcut) {
  return shortcut ? shortcut->description() : QStringLiteral("none");
}

// Says which key presses reach the widget it watches.
class KeyReport : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<const QKeyEvent*>(event);
      say(QStringLiteral("KEY %1 %2").arg(key->nativeScanCode()).arg(key->nativeModifiers() & 0xFF));
    }
    return false;
  }
};

void attachPrintingActions(const Name& name) {
  onKeyDown(name, [name] { say(QStringLiteral("DOWN ") + describe(getShortcut(name))); });
  onKeyUp(name, [name] { say(QStringLiteral("UP ") + describe(getShortcut(name))); });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QCommandLineParser parser;
  const QCommandLineOption stored(QStringLiteral("stored"), QString(), QStringLiteral("json"));
  const QCommandLineOption marker(QStringLiteral("marker"), QString(), QStringLiteral("json"));
  const QCommandLineOption menu(QStringLiteral("menu"));
  const QCommandLineOption mainMenu(QStringLiteral("main-menu"));
  const QCommandLineOption answers(QStringLiteral("answers"), QString(), QStringLiteral("list"));
  parser.addOptions({stored, marker, menu, mainMenu, answers});
  parser.process(application);

  MemoryDefaultsStore store;
  if (parser.isSet(stored)) store.setString(QStringLiteral("GlobalShortcuts_openTray"), parser.value(stored));
  if (parser.isSet(marker)) store.setString(QStringLiteral("GlobalShortcuts_marker"), parser.value(marker));
  setDefaultsStore(store);
  X11Shortcuts x11;
  PrintingBeeper beeper;
  setBeeper(beeper);
  ScriptedAlerts alerts(parser.value(answers).split(QLatin1Char(','), Qt::SkipEmptyParts));
  setAlertPresenter(alerts);

  const Name openTray(QStringLiteral("openTray"));
  ShortcutCenter& center = ShortcutCenter::instance();
  QObject::connect(&center, &ShortcutCenter::shortcutByNameDidChange, [](const Name& name) {
    if (name.rawValue() != QLatin1String("openTray")) return;
    const std::optional<Shortcut> shortcut = getShortcut(name);
    say(QStringLiteral("STORED ") + (shortcut ? shortcut->encoded() : QStringLiteral("none")));
  });
  QObject::connect(&center, &ShortcutCenter::recorderActiveStatusDidChange,
                   [](bool active) { say(QStringLiteral("ACTIVE ") + yesNo(active)); });
  QObject::connect(&center, &ShortcutCenter::registrationStatusChanged, [](const Name& name) {
    if (name.rawValue() == QLatin1String("openTray"))
      say(QStringLiteral("ENABLED ") + yesNo(isEnabled(name)));
  });
  QObject::connect(&application, &QApplication::focusChanged, [](QWidget*, QWidget* now) {
    if (now) say(QStringLiteral("FOCUS ") + now->objectName());
  });

  QMenu trayMenu;
  trayMenu.addAction(QStringLiteral("Quit Velquin"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
  if (parser.isSet(mainMenu)) setMainMenus({&trayMenu});

  attachPrintingActions(openTray);
  if (parser.isSet(marker)) attachPrintingActions(Name(QStringLiteral("marker")));

  QWidget window;
  window.setWindowTitle(QStringLiteral("shortcut-probe"));
  auto* form = new QFormLayout(&window);
  Recorder* recorder = addRecorderRow(*form, QStringLiteral("Open the tray"), openTray,
                                      [](const std::optional<Shortcut>& shortcut) {
                                        say(QStringLiteral("CHANGE ") + describe(shortcut));
                                      });
  recorder->control().setObjectName(QStringLiteral("recorder"));
  auto* next = new QLineEdit;
  next->setObjectName(QStringLiteral("next"));
  form->addRow(QStringLiteral("Next"), next);
  KeyReport keyReport;
  next->installEventFilter(&keyReport);
  window.move(100, 100);
  window.resize(420, 160);
  window.show();

  QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&commands, &QSocketNotifier::activated, [&] {
    char buffer[64];
    const ssize_t length = read(STDIN_FILENO, buffer, sizeof buffer);
    if (length <= 0) {
      commands.setEnabled(false);
      return;
    }
    const QByteArray command = QByteArray(buffer, length).trimmed();
    if (command == "hide") window.hide();
    if (command == "close") window.close();
    if (command == "text") say(QStringLiteral("TEXT ") + recorder->control().text());
    if (!window.isVisible()) say(QStringLiteral("HIDDEN"));
  });

  QMenu openMenu;
  for (const char* item : {"First", "Second", "Third"}) openMenu.addAction(QString::fromLatin1(item));
  QObject::connect(&openMenu, &QMenu::hovered,
                   [](QAction* action) { say(QStringLiteral("HOVER ") + action->text()); });

  QTimer::singleShot(0, [&] {
    RecorderControl& field = recorder->control();
    const QPoint origin = field.mapToGlobal(QPoint(0, 0));
    const QPoint centre = field.mapToGlobal(field.rect().center());
    say(QStringLiteral("WINDOW %1").arg(window.winId()));
    say(QStringLiteral("FIELD %1 %2 %3 %4 %5 %6")
            .arg(centre.x())
            .arg(centre.y())
            .arg(origin.x())
            .arg(origin.y())
            .arg(field.width())
            .arg(field.height()));
    if (parser.isSet(menu)) {
      openMenu.popup(QPoint(600, 400));
      say(QStringLiteral("MENU %1").arg(openMenu.winId()));
    }
    say(QStringLiteral("READY"));
  });
  return application.exec();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// tray-window [--out DIR] [--state NAME] [--hold] [--drag-target PROGRAM]
//
// Shows a 424 x 188 tray view, 60 px below the top of a frameless, bypass-manager
// window on black, for every state (or the one named), with real files made here,
// grabs the X server's pixels into DIR/<state>.png and runs the state's pixel
// probes. With --drag-target it then drags the copy out with xdotool onto that
// program's window, as a user would, and checks what arrived. Every drag start and
// end is logged as "drag true" / "drag false". Exits 1 when any probe fails.
// --hold keeps the named state on screen until its window is closed.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <utility>
#include <memory>
#include <vector>

#include "ScreenProbe.h"
#include "WindowHarness.h"
#include "app/platform/ClipboardWriter.h"
#include "app/platform/FileRevealer.h"
#include "app/platform/MotionPreference.h"
#include "app/scheduling/VirtualScheduler.h"
#include "app/theme/PillButton.h"
#include "app/theme/Theme.h"
#include "app/tray/EntryView.h"
#include "app/tray/FileCard.h"
#include "app/tray/FileDragSource.h"
#include "app/tray/Flight.h"
#include "app/tray/FlightOverlay.h"
#include "app/tray/ThumbnailGenerator.h"
#include "app/tray/TrayView.h"
#include "app/theme/ElidedText.h"

namespace velquin::harness {
namespace {

namespace fs = std::filesystem;

// Upper bound for every wait on the tray, the window, xdotool, xclip and the drop target, in
// milliseconds.
constexpr int kTimeoutMs = 30000;
constexpr int kTop = 60;  // room above the tray view for the fly-in's start
// Fill colour of every picture that image() writes; probes look for it at a card's centre to tell
// that the thumbnail was drawn.
const QColor kPicture(60, 120, 200);

struct Showing;

// One screen to test: how to fill the tray, and what to check in the pixels grabbed afterwards.
struct TrayState {
  QString name;
  // Adds the entries; returns the entering copy's id, if any.
  std::function<std::optional<Uuid>(Showing&)> build;
  std::function<void(Showing&, const Shot&, Checks&)> probe;
  // When true, show() sets VELQUIN_REDUCE_MOTION and uses the desktop motion preference instead of
  // a settable one that is fixed at false.
  bool reduceMotion = false;
};

// One state on screen: its files, tray, view and window.
struct Showing {
  // Holds every file made for this state; path() and image() resolve names inside it, and the
  // tray's own data goes under its "app" subfolder.
  QTemporaryDir folder;
  VirtualScheduler scheduler{currentDate()};
  FileThumbnailGenerator generator;
  SystemClipboardWriter clipboard;
  RecordingFileRevealer revealer;
  std::unique_ptr<MotionPreference> motion;
  std::unique_ptr<Tray> tray;
  // Declared after tray and motion, so it is destroyed before them, and the TrayView it owns as a
  // child goes with it while the tray is still alive.
  std::unique_ptr<QWidget> window;
  // Owned by window through Qt parenting, not by this struct.
  TrayView* view = nullptr;

  fs::path path(const std::string& name) const { return fs::path(folder.path().toStdString()) / name; }

  // Writes a 360 x 300 image filled with kPicture under the given name and returns its path, so
  // every image card has a known colour to probe.
  fs::path image(const std::string& name) const {
    const fs::path file = path(name);
    QImage picture(360, 300, QImage::Format_RGB32);
    picture.fill(kPicture);
    picture.save(QString::fromStdString(file.string()));
    return file;
  }

  // Dates the entry 120 s before the virtual scheduler's clock and waits, while still handling
  // events, for the tray's completion callback. On a timeout it only prints to stderr and still
  // returns the entry, so a later probe is what fails.
  TrayEntry add(const fs::path& original, const fs::path& redacted, std::vector<std::string> details = {}) {
    TrayEntry entry;
    entry.id = Uuid::random();
    entry.original = original;
    entry.redacted = redacted;
    entry.summary = "2 items redacted";
    entry.details = std::move(details);
    // Uses the virtual clock, so the age shown depends on no real clock.
    entry.date = scheduler.wallNow() - Seconds(120);
    bool done = false;
    tray->add(entry, [&] { done = true; });
    if (!QTest::qWaitFor([&] { return done; }, kTimeoutMs)) std::fprintf(stderr, "the tray never stored an entry\n");
    return entry;
  }

  TrayEntry addImage(const std::string& stem) { return add(image(stem + ".png"), image(stem + " redacted.png")); }

  // Dereferences without a check; call it only while the view shows an entry. The "empty" state
  // never calls it.
  EntryView& entry() const { return *view->entryView(); }
};

// A function-local static, so logDrag, which TrayView calls with no context, can reach it. runDrag
// clears it before each gesture and compares it afterwards.
std::vector<bool>& dragLog() {
  static std::vector<bool> log;
  return log;
}

// Prints each drag start or end on stdout and keeps it for runDrag's checks.
void logDrag(bool dragging) {
  std::printf("drag %s\n", dragging ? "true" : "false");
  dragLog().push_back(dragging);
}

// Builds the state's Showing: motion preference, tray, entries, then the window and view. The
// entries are added before the view exists, so the view starts with them in place, and the id
// returned by build is passed to the view as the entry that flies in.
std::unique_ptr<Showing> show(const TrayState& state) {
  auto showing = std::make_unique<Showing>();
  if (state.reduceMotion) {
    // Set before the preference is made, and never unset, so it stays set for the rest of the
    // process.
    qputenv("VELQUIN_REDUCE_MOTION", "1");
    showing->motion = std::make_unique<DesktopMotionPreference>();
  } else {
    showing->motion = std::make_unique<SettableMotionPreference>(false);
  }
  showing->tray = std::make_unique<Tray>(TrayServices{showing->scheduler, showing->generator, showing->clipboard,
                                                      showing->revealer, showing->path("app")});
  const std::optional<Uuid> spit = state.build(*showing);
  showing->window = std::make_unique<QWidget>(
      nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint |
                   Qt::WindowDoesNotAcceptFocus);
  QWidget& window = *showing->window;
  window.setAttribute(Qt::WA_ShowWithoutActivating);
  window.setWindowTitle("tray-window: " + state.name);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, Qt::black);
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  // 424 x 248: the tray's 188 px plus kTop of black above it, into which the fly-in starts.
  window.setFixedSize(424, 188 + kTop);
  window.move(40, 40);
  showing->view = new TrayView(*showing->tray, spit, true, logDrag,
                               TrayViewServices{showing->scheduler, showing->revealer, *showing->motion,
                                                qtDragStarter()},
                               &window);
  // The view fills the window below the kTop band.
  showing->view->setGeometry(0, kTop, 424, 188);
  window.show();
  return showing;
}

// Returns the window's pixels as RGB32 and saves them when a file name is given. On X it reads the
// screen at the window's place, so what the compositor really shows is tested; on other platforms
// it grabs the widget.
Shot grab(Showing& showing, const QString& file) {
  QWidget& window = *showing.window;
  QCoreApplication::processEvents();
  // Paints synchronously, so the frame reflects the current state before the grab.
  window.repaint();
  Shot shot;
  shot.window = &window;
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    QCoreApplication::processEvents();
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    shot.image = window.screen()->grabWindow(0, origin.x(), origin.y(), window.width(), window.height()).toImage();
  } else {
    shot.image = window.grab().toImage();
  }
  // One pixel format for every shot, so the colour comparisons that follow behave the same on both
  // paths.
  shot.image = shot.image.convertToFormat(QImage::Format_RGB32);
  if (!file.isEmpty()) shot.image.save(file);
  return shot;
}

// Blends top over below at the given opacity, one channel at a time; for example a red channel of
// 1.0 at 0.75 over black gives 0.75.
QColor over(QColor top, qreal opacity, QColor below = Qt::black) {
  return QColor::fromRgbF(top.redF() * opacity + below.redF() * (1 - opacity),
                          top.greenF() * opacity + below.greenF() * (1 - opacity),
                          top.blueF() * opacity + below.blueF() * (1 - opacity));
}

// The left border of a card, half-way down.
QPointF borderPoint(const FileCard& card) { return {card.cardRect().left(), card.cardRect().center().y()}; }

// True only if the whole item, mapped into view coordinates, lies within the view's rectangle; a
// button clipped by the edge fails.
bool insideView(const Showing& showing, const QWidget& item) {
  const QRect inView(item.mapTo(showing.view, QPoint(0, 0)), item.size());
  return showing.view->rect().contains(inView);
}

// Copy, Show in Folder and Remove must always show; Copy All and the pager must show exactly when
// their flags ask for them, and every visible control must lie fully inside the view.
void expectButtons(Showing& s, Checks& checks, bool copyAll, bool pager) {
  EntryView& e = s.entry();
  checks.expect(e.copyButton().isVisible() && e.revealButton().isVisible() && e.removeButton().isVisible(),
                "Copy, Show in Folder and Remove shown");
  checks.expect(e.copyAllButton().isVisible() == copyAll, copyAll ? "Copy All shown" : "no Copy All");
  checks.expect(e.pager().isVisible() == pager, pager ? "pager shown" : "no pager");
  for (QWidget* item : std::initializer_list<QWidget*>{&e.copyButton(), &e.copyAllButton(), &e.revealButton(),
                                                       &e.removeButton(), &e.pager()}) {
    if (item->isVisible()) checks.expect(insideView(s, *item), "button inside the view");
  }
}

// Pixels where `shot` differs from `background`: the flying card.
struct CardPixels {
  int count = 0;
  QPointF centroid;
  QRect bounds;
};

// Compares two equal-sized images pixel by pixel with a tolerance of 6 and collects the pixels
// that differ. The centroid uses pixel centres, so one differing pixel at 10,4 gives 10.5,4.5.
// Bounds start as a null rect, which the first union replaces.
CardPixels difference(const QImage& shot, const QImage& background) {
  CardPixels found;
  double sx = 0, sy = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      if (!isNear(shot.pixelColor(x, y), background.pixelColor(x, y), 6)) {
        ++found.count;
        sx += x + 0.5;
        sy += y + 0.5;
        found.bounds = found.bounds.united(QRect(x, y, 1, 1));
      }
    }
  }
  // With no differing pixel the centroid stays at its default and the bounds stay null.
  if (found.count > 0) found.centroid = QPointF(sx / found.count, sy / found.count);
  return found;
}

std::vector<TrayState> trayStates() {
  std::vector<TrayState> states;
  // One image entry: neither Copy All nor the pager, the redacted card's left border in the accent
  // at 75 % over black, and the thumbnail's colour at its centre.
  states.push_back({"single",
                    [](Showing& s) -> std::optional<Uuid> {
                      s.addImage("report");
                      return std::nullopt;
                    },
                    [](Showing& s, const Shot& shot, Checks& checks) {
                      expectButtons(s, checks, false, false);
                      checks.expect(s.entry().revealButton().text() == "Show in Folder", "Show in Folder in full");
                      const FileCard& card = s.entry().redactedCard();
                      checks.expectColor(shot, card, borderPoint(card), over(accentColor(), 0.75), 30,
                                         "redacted card border in the accent");
                      checks.expectColor(shot, card, card.cardRect().center(), kPicture, 12, "thumbnail drawn");
                    }});
  // Three entries grouped into one batch with the middle one selected, so the pager reads 2/3 and
  // Copy All appears.
  states.push_back({"batch_pager",
                    [](Showing& s) -> std::optional<Uuid> {
                      std::vector<Uuid> ids;
                      std::vector<TrayEntry> made;
                      for (int i = 0; i < 3; ++i) made.push_back(s.addImage("scan " + std::to_string(i)));
                      for (const TrayEntry& e : made) ids.push_back(e.id);
                      s.tray->group(ids);
                      s.tray->setSelectedID(made[1].id);
                      return std::nullopt;
                    },
                    [](Showing& s, const Shot& shot, Checks& checks) {
                      expectButtons(s, checks, true, true);
                      checks.expect(s.entry().pagerLabel().text() == "2/3", "pager reads 2/3");
                      checks.expect(s.entry().revealButton().text() == "Show in Folder",
                                    "Show in Folder in full: " + s.entry().revealButton().text());
                      checks.expectColor(shot, s.entry().copyButton(), QPointF(6, 13), accentColor(), 20,
                                         "Copy filled with the accent");
                    }});
  // Deletes the redacted file after it was stored, then has the tray notice, so the card must show
  // the missing caption, lose its accent border and disable Show in Folder.
  states.push_back({"missing",
                    [](Showing& s) -> std::optional<Uuid> {
                      const TrayEntry entry = s.addImage("gone");
                      fs::remove(entry.redacted);
                      s.tray->refreshMissing();
                      return std::nullopt;
                    },
                    [](Showing& s, const Shot& shot, Checks& checks) {
                      const FileCard& card = s.entry().redactedCard();
                      checks.expect(card.caption() == "Moved or deleted", "caption Moved or deleted");
                      checks.expect(!isNear(shot.at(card, borderPoint(card)), over(accentColor(), 0.75), 60),
                                    "no accent border");
                      checks.expectColor(shot, s.entry().copyButton(), QPointF(6, 13), QColor(102, 36, 18), 12,
                                         "Copy drawn at 0.4");
                      checks.expect(!s.entry().revealButton().isEnabled(), "Show in Folder disabled");
                    }});
  // Files that are not images, so the card has no thumbnail and must draw a page icon; the probe
  // looks for white inside the card inset by 30 and 20 px.
  states.push_back({"icons",
                    [](Showing& s) -> std::optional<Uuid> {
                      for (const char* name : {"letter.docx", "letter redacted.docx"}) {
                        QFile file(QString::fromStdString(s.path(name).string()));
                        file.open(QIODevice::WriteOnly);
                        file.write("not really a document");
                      }
                      s.add(s.path("letter.docx"), s.path("letter redacted.docx"));
                      return std::nullopt;
                    },
                    [](Showing& s, const Shot& shot, Checks& checks) {
                      const FileCard& card = s.entry().originalCard();
                      checks.expect(shot.contains(card, card.cardRect().adjusted(30, 20, -30, -20), Qt::white, 40),
                                    "painted page icon on the card");
                    }});
  // The redacted name is "x" followed by 115 n and ".png", 120 characters in all, too long for the
  // card, so it must be shortened in the middle, keeping its start and its extension.
  states.push_back({"long_name",
                    [](Showing& s) -> std::optional<Uuid> {
                      const std::string stem(116, 'n');
                      s.add(s.image(stem + ".png"), s.image("x" + stem.substr(1) + ".png"),
                            {"saved in Velquin's folder"});
                      return std::nullopt;
                    },
                    [](Showing& s, const Shot& shot, Checks& checks) {
                      const QString name = s.entry().redactedCard().shownName();
                      checks.expect(name.startsWith("xnn") && name.endsWith(".png") && name.contains(QChar(0x2026)),
                                    "name shortened in the middle: " + name);
                      checks.expect(s.entry().notesLine().text() == "Saved in Velquin's folder", "notes capitalised");
                      const ElidedText& notes = s.entry().notesLine();
                      checks.expect(shot.contains(notes, QRectF(notes.rect()), QColor(128, 128, 128), 40),
                                    "notes line drawn");
                    }});
  // No entries: the view must draw nothing over the black window. The scan stops at the first
  // pixel that is not black.
  states.push_back({"empty", [](Showing&) -> std::optional<Uuid> { return std::nullopt; },
                    [](Showing&, const Shot& shot, Checks& checks) {
                      bool black = true;
                      for (int y = 0; y < shot.image.height() && black; ++y)
                        for (int x = 0; x < shot.image.width() && black; ++x)
                          black = shot.image.pixel(x, y) == qRgb(0, 0, 0);
                      checks.expect(black, "every pixel is the background");
                    }});
  // The entry's id is returned, so the view is asked to fly it in; with reduced motion the card
  // must have no overlay and stand still at its slot.
  states.push_back({"reduced_motion",
                    [](Showing& s) -> std::optional<Uuid> { return s.addImage("fresh").id; },
                    [](Showing& s, const Shot& shot, Checks& checks) {
                      const FileCard& card = s.entry().redactedCard();
                      checks.expect(card.overlay() == nullptr, "no flight");
                      checks.expectColor(shot, card, card.cardRect().center(), kPicture, 12, "card at rest");
                    },
                    true});
  return states;
}

bool waitShown(Showing& showing) {
  return QTest::qWaitForWindowExposed(showing.window.get(), kTimeoutMs);
}

// Shows the state, waits until it is exposed, lets pending events run, grabs DIR/<name>.png and
// runs the probes; a window that never appears counts as one failed check.
bool runState(const TrayState& state, const QString& out) {
  auto showing = show(state);
  Checks checks;
  if (!waitShown(*showing)) {
    checks.expect(false, "window never shown");
    return report(state.name, checks);
  }
  QTest::qWait(0);
  const Shot shot = grab(*showing, out + "/" + state.name + ".png");
  state.probe(*showing, shot, checks);
  return report(state.name, checks);
}

// The fly-in, paused and stepped: the card's pixels sit where the flight puts them.
bool runFlight(const QString& out) {
  // Empty probe: the checks are made inline below.
  TrayState state{"flight", [](Showing& s) -> std::optional<Uuid> { return s.addImage("fresh").id; }, {}};
  auto showing = show(state);
  Checks checks;
  checks.expect(waitShown(*showing), "window shown");
  FileCard& card = showing->entry().redactedCard();
  checks.expect(QTest::qWaitFor([&] { return card.overlay() != nullptr; }, kTimeoutMs), "the card flies");
  if (card.overlay() == nullptr) return report("flight", checks);
  FlightOverlay& overlay = *card.overlay();
  // Paused, the flight moves only through setCurrentTime. With the overlay hidden the grab is the
  // tray without the flying card, and each later shot is compared against it.
  overlay.animation().pause();
  overlay.hide();
  const QImage background = grab(*showing, QString()).image;
  overlay.show();
  const QSizeF size(FileCard::cardSize);
  // Times in ms; each is also the shot's file name, padded to three digits, as in flight_050.
  for (int ms : {0, 50, 120, 280, 580}) {
    // 580 is stepped as 579, so this shot shows the last frame before that point while the name
    // still reads 580.
    overlay.animation().setCurrentTime(ms == 580 ? 579 : ms);
    const QString name = QStringLiteral("flight_%1").arg(ms, 3, 10, QChar('0'));
    const Shot shot = grab(*showing, out + "/" + name + ".png");
    const CardPixels pixels = difference(shot.image, background);
    // flightAt takes seconds; the expected centre and box below come from the same time.
    const Flight flight = flightAt(ms / 1000.0, card.launch().start());
    if (ms == 0) {
      // At 0 ms the card must not yet differ from the background anywhere.
      checks.expect(pixels.count == 0, name + ": no card pixel at 0 ms");
      continue;
    }
    // Expected card centre in window coordinates: the overlay's and the view's offsets in the
    // window, plus the launch slot's centre and the flight's offset at this time.
    const QPointF centre = overlay.mapTo(showing->window.get(), QPoint(0, 0)) +
                           QPointF(showing->view->mapTo(showing->window.get(), QPoint(0, 0))) +
                           card.launch().slot()->center() + flight.offset;
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotate(flight.angle);
    transform.scale(flight.scale, flight.scale);
    // Box of the card, centred on the origin, after rotation and scaling, as an axis-aligned rect.
    const QRect expected = transform.mapRect(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size)).toRect();
    const QPointF off = pixels.centroid - centre;
    // The drawn card's centroid must be within 2 px of the expected centre.
    checks.expect(std::hypot(off.x(), off.y()) <= 2,
                  QStringLiteral("%1: centroid %2,%3 vs %4,%5").arg(name).arg(pixels.centroid.x()).arg(pixels.centroid.y())
                      .arg(centre.x()).arg(centre.y()));
    for (auto [a, b] : {std::pair{pixels.bounds.left(), expected.left()}, {pixels.bounds.right(), expected.right()},
                        {pixels.bounds.top(), expected.top()}, {pixels.bounds.bottom(), expected.bottom()}}) {
      // Each edge of the differing pixels must be within 3 px of the expected box.
      checks.expect(std::abs(a - b) <= 3, QStringLiteral("%1: bounds edge %2 vs %3").arg(name).arg(a).arg(b));
    }
  }
  return report("flight", checks);
}

// A real click on Copy: the title changes and another program pastes the URI.
bool runCopied(const QString& out) {
  TrayState state{"copied", [](Showing& s) -> std::optional<Uuid> { s.addImage("report"); return std::nullopt; }, {}};
  auto showing = show(state);
  Checks checks;
  checks.expect(waitShown(*showing), "window shown");
  PillButton& copy = showing->entry().copyButton();
  // Screen coordinates of the button's centre, because xdotool moves the real pointer.
  const QPoint global = copy.mapToGlobal(copy.rect().center());
  checks.expect(QProcess::execute("xdotool", {"mousemove", QString::number(global.x()), QString::number(global.y()),
                                              "click", "1"}) == 0,
                "xdotool click");
  checks.expect(QTest::qWaitFor([&] { return copy.text() == "Copied"; }, kTimeoutMs), "Copy reads Copied");
  const Shot shot = grab(*showing, out + "/copied.png");
  checks.expectColor(shot, copy, QPointF(6, 13), accentColor(), 20, "Copy still in the accent");
  QProcess xclip;
  // A separate process reads the clipboard as a URI list, so the check sees what other programs
  // receive.
  xclip.start("xclip", {"-o", "-selection", "clipboard", "-t", "text/uri-list"});
  checks.expect(QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, kTimeoutMs), "xclip ends");
  const QString pasted = QString::fromUtf8(xclip.readAllStandardOutput());
  // The first stored entry's redacted path, as a percent-encoded file URI.
  const QString uri = QUrl::fromLocalFile(QString::fromStdString(showing->tray->list().entries()[0].redacted.string()))
                          .toString(QUrl::FullyEncoded);
  checks.expect(pasted.contains(uri), "xclip pastes " + uri + ", got " + pasted);
  return report("copied", checks);
}

// The drop target's window, its place on screen and what it printed so far.
struct Target {
  QProcess process;
  // Where drags are aimed on screen; start() places the target's window at 700,100.
  QPoint centre{850, 200};
  QString printed;

  bool start(const QString& program) {
    process.start(program, {"--x", "700", "--y", "100"});
    // The target is taken as ready once "ready" appears in its output.
    return waitFor("ready");
  }
  bool waitFor(const QString& text) {
    // Polls while events keep running, appending new output to printed each time, until the text
    // appears somewhere in everything read so far.
    return QTest::qWaitFor([&] { return (printed += process.readAllStandardOutput()).contains(text); },
                           kTimeoutMs);
  }
  // Returns all output since the last take and clears it, so each check sees only what one gesture
  // caused.
  QString take() {
    QCoreApplication::processEvents();
    printed += process.readAllStandardOutput();
    return std::exchange(printed, QString());
  }
  // Stops the target at the end of runDrag, waiting up to 5 s.
  ~Target() {
    process.terminate();
    process.waitForFinished(5000);
  }
};

// Runs xdotool steps from a shell, 0.15 s apart, while this process keeps handling
// events (the drag loop runs in here), and waits until they are done.
bool drive(const QStringList& steps) {
  QProcess shell;
  // Steps are joined into one command line, so {"a", "b"} runs "a; sleep 0.15; b".
  shell.start("sh", {"-c", steps.join("; sleep 0.15; ")});
  // Succeeds only if the shell ended within the timeout and its exit status, that of the last
  // step, is 0.
  return QTest::qWaitFor([&] { return shell.state() == QProcess::NotRunning; }, kTimeoutMs) &&
         shell.exitCode() == 0;
}

QString moveTo(QPoint p) { return QStringLiteral("xdotool mousemove %1 %2").arg(p.x()).arg(p.y()); }

// Press, 4 px to the right to begin the drag, halfway, onto the destination, 1 px further so a
// move arrives over it, then release.
QStringList dragSteps(QPoint from, QPoint to) {
  return {moveTo(from) + " mousedown 1", moveTo(from + QPoint(4, 0)), moveTo((from + to) / 2), moveTo(to),
          moveTo(to + QPoint(1, 1)), "xdotool mouseup 1"};
}

// Drags the copy out as a user would: onto the target, a 2-px wiggle, onto the bare
// root window, and a missing copy onto the target.
bool runDrag(const QString& targetProgram) {
  Checks checks;
  Target target;
  if (!target.start(targetProgram)) {
    checks.expect(false, "drop target never ready");
    return report("drag", checks);
  }
  // Throws away the target's start-up output.
  target.take();
  TrayState single{"drag", [](Showing& s) -> std::optional<Uuid> { s.addImage("report"); return std::nullopt; }, {}};
  auto showing = show(single);
  checks.expect(waitShown(*showing), "window shown");
  FileCard& card = showing->entry().redactedCard();
  const QPoint from = card.mapToGlobal(card.cardRect().center().toPoint());
  const QString url = QString::fromUtf8(
      QUrl::fromLocalFile(QString::fromStdString(showing->tray->list().entries()[0].redacted.string())).toEncoded());

  dragLog().clear();
  checks.expect(drive(dragSteps(from, target.centre)), "drop: xdotool steps");
  checks.expect(QTest::qWaitFor([&] { return dragLog().size() >= 2; }, kTimeoutMs), "drop: the drag ended");
  // Exactly one start and one end for one drop.
  checks.expect(dragLog() == std::vector<bool>{true, false}, "drop: drag true, then drag false");
  // Its result is not checked: the three checks that follow report what did or did not arrive.
  target.waitFor("url ");
  const QString dropped = target.take();
  checks.expect(dropped.contains("drop text/uri-list"), "drop: the target saw text/uri-list: " + dropped);
  checks.expect(dropped.contains("actions copy\n"), "drop: copy is the only action: " + dropped);
  checks.expect(dropped.contains("url " + url), "drop: the copy's URL arrived: " + dropped);
  // Dropping the copy elsewhere must leave the entry in the view.
  checks.expect(showing->view->entryView() != nullptr, "drop: the source survived");

  dragLog().clear();
  // Press, 2 px, release: short of the 4 px dragSteps uses to start a drag.
  checks.expect(drive({moveTo(from) + " mousedown 1", moveTo(from + QPoint(2, 0)), "xdotool mouseup 1"}),
                "wiggle: xdotool steps");
  QTest::qWait(300);
  checks.expect(dragLog().empty(), "wiggle: a 2-px move starts no drag");

  dragLog().clear();
  // A point taken to be bare root window, away from the target and the tray.
  checks.expect(drive(dragSteps(from, QPoint(1000, 700))), "root: xdotool steps");
  checks.expect(QTest::qWaitFor([&] { return !dragLog().empty() && !dragLog().back(); }, kTimeoutMs),
                "root: the drag ended");
  // A drop with no receiver must still end the drag, and only once.
  checks.expect(std::count(dragLog().begin(), dragLog().end(), false) == 1, "root: drag false once");
  QTest::qWait(300);
  checks.expect(!target.take().contains("drop"), "root: nothing dropped on the target");

  // The file under the card disappears; refreshMissing makes the tray notice, and the card must
  // drop its drag source.
  fs::remove(showing->tray->list().entries()[0].redacted);
  showing->tray->refreshMissing();
  checks.expect(
      QTest::qWaitFor([&] { return showing->entry().redactedCard().dragSource() == nullptr; }, kTimeoutMs),
      "missing: the card offers no drag");
  dragLog().clear();
  checks.expect(drive(dragSteps(from, target.centre)), "missing: xdotool steps");
  QTest::qWait(300);
  // The gesture that started a drag before now starts none, and the target gets nothing.
  checks.expect(dragLog().empty(), "missing: no drag");
  checks.expect(!target.take().contains("drop"), "missing: nothing at the target");
  return report("drag", checks);
}

}  // namespace
}  // namespace velquin::harness

int main(int argc, char** argv) {
  using namespace velquin::harness;
  // Line buffering, so each "drag" line reaches a pipe as soon as it is printed.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QApplication application(argc, argv);
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
  // No icon theme on the host is searched, so a card's icon is one the app paints itself and shots
  // match across machines.
  QIcon::setThemeSearchPaths({});
  QIcon::setFallbackSearchPaths({});
  QCommandLineParser parser;
  parser.addOption({"drag-target", "Drop-target program to drag the copy onto.", "program"});
  const WindowHarnessCommand command = readCommand(parser, application, "screens/tray");
  const std::vector<TrayState> states = trayStates();
  // A named state runs alone, through runNamedState, with show and runState.
  if (!command.state.isEmpty()) return runNamedState(states, command, show, runState);
  Tally tally;
  // All states, then the flight; copied and drag need a real X server for xdotool and xclip, and
  // drag also needs a target program.
  for (const TrayState& state : states) tally.count(runState(state, command.out));
  tally.count(runFlight(command.out));
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    tally.count(runCopied(command.out));
    if (parser.isSet("drag-target")) tally.count(runDrag(parser.value("drag-target")));
  }
  return tally.finish();
}

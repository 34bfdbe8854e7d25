// SPDX-License-Identifier: GPL-3.0-or-later
// The welcome window of welcome-probe on the suite's X server, over real services
// in a fresh home folder and the test's own session bus (with notify-double as the
// notification server where one runs), clicked with xdotool;
// screenshots of the screen go to <build>/screenshots/welcome/.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <memory>

#include "QtTestApplication.h"
#include "X11Commands.h"
#include "tests/app/support/PrivateSessionBus.h"
#include "tests/app/support/TestDaemon.h"

namespace velquin {
namespace {

// Thirty seconds is the default limit for waitFor, and so for every wait on the probe's output.
constexpr int kTimeoutMs = 30000;

// One report of the rows: each ROW line by index, the problem and the size.
struct Rows {
  // Each ROW line is kept whole, keyed by the row index given in its second word. A later line for
  // the same index replaces the earlier one.
  std::map<int, QString> rows;
  QString problem;
  QSize size;

  QString field(int row, const QString& name) const {
    // The pattern matches name=value, where the value runs to the next whitespace. The \b keeps
    // "at" from matching inside a longer key. For a line holding "at=120,340", field(row, "at")
    // gives "120,340". rows.at throws std::out_of_range if the row was never reported.
    const QRegularExpression pattern(QStringLiteral("\\b%1=(\\S+)").arg(name));
    const auto match = pattern.match(rows.at(row));
    return match.hasMatch() ? match.captured(1) : QString();
  }
  QPoint buttonCentre(int row) const {
    const QStringList parts = field(row, "at").split(',');
    // A missing or non-numeric coordinate reads as 0.
    return {parts.value(0).toInt(), parts.value(1).toInt()};
  }
};

// welcome-probe in a home folder of its own: its lines, its rows and its commands.
class Probe {
 public:
  Probe(const QString& home, const QStringList& arguments) {
    // The test keeps the system environment but moves HOME and both XDG folders into the test's
    // home. It also points the session bus at the private bus, so the probe's settings, autostart
    // file and D-Bus services all belong to this test.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/.config");
    environment.insert("XDG_DATA_HOME", home + "/.local/share");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", test::PrivateSessionBus::instance().address());
    process_.setProcessEnvironment(environment);
    // The probe's stderr passes straight to the test's stderr, so only its stdout is read as
    // lines.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(WELCOME_PROBE, arguments);
  }
  ~Probe() {
    // The test asks the probe to quit, allows five seconds, then kills it. The last
    // waitForFinished reaps the process in either case.
    send("quit");
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished();
  }

  void send(const QByteArray& command) {
    process_.write(command + '\n');
    process_.waitForBytesWritten();
  }

  // Reads lines until `done` holds for the lines read so far.
  bool waitFor(const std::function<bool()>& done, int limit = kTimeoutMs) {
    // runEventsUntil calls the lambda over and over until it returns true or the limit in
    // milliseconds runs out. Each call first reads any complete lines, then tests done against
    // them.
    return test::runEventsUntil(
        [&] {
          readLines();
          return done();
        },
        limit);
  }
  bool waitForLine(const QString& prefix) {
    // Only lines that arrive after this call count, so an earlier matching line does not satisfy
    // the wait.
    const qsizetype from = lines_.size();
    return waitFor([&] {
      for (qsizetype i = from; i < lines_.size(); ++i) {
        if (lines_[i].startsWith(prefix)) return true;
      }
      return false;
    });
  }
  // Waits for a report of the rows for which `accept` holds.
  std::optional<Rows> waitForRows(const std::function<bool(const Rows&)>& accept) {
    std::optional<Rows> found;
    waitFor([&] {
      // A report already in latest_ before the call is accepted too, if it matches.
      if (latest_ && accept(*latest_)) found = latest_;
      return found.has_value();
    });
    return found;
  }

  // Counting starts from a given line index. Taking lineCount() beforehand and passing it here
  // counts only the lines that came after that point.
  int count(const QString& prefix, qsizetype from = 0) const {
    int matching = 0;
    for (qsizetype i = from; i < lines_.size(); ++i) matching += lines_[i].startsWith(prefix) ? 1 : 0;
    return matching;
  }
  qsizetype lineCount() const { return lines_.size(); }
  // The window id comes from the last SHOWN line and stays 0 until one arrives.
  unsigned long window() const { return window_; }
  bool running() const { return process_.state() == QProcess::Running; }

 private:
  // A report is built up over several lines, with ROW, PROBLEM and SIZE each filling building_.
  // END moves the finished report into latest_ and starts an empty one.
  void readLines() {
    while (process_.canReadLine()) {
      const QString line = QString::fromUtf8(process_.readLine()).trimmed();
      lines_ << line;
      if (line.startsWith("SHOWN ")) {
        // Rows reported before the window came on screen were laid out before its
        // placement: their button positions are not where a click finds them.
        window_ = line.mid(6).toULong();
        latest_.reset();
      }
      // section(' ', 1, 1) takes the second space-separated word, so "ROW 3 icon=circle" is stored
      // under index 3.
      if (line.startsWith("ROW ")) building_.rows[line.section(' ', 1, 1).toInt()] = line;
      if (line.startsWith("PROBLEM ")) building_.problem = line.mid(8);
      if (line.startsWith("SIZE ")) {
        const QStringList size = line.mid(5).split('x');
        // "SIZE 560x412" becomes QSize(560, 412). Missing parts read as 0.
        building_.size = QSize(size.value(0).toInt(), size.value(1).toInt());
      }
      if (line == "END") latest_ = std::exchange(building_, {});
    }
    // Waiting up to 10 ms for more output keeps the polling loop from spinning.
    process_.waitForReadyRead(10);
  }

  QProcess process_;
  QStringList lines_;
  Rows building_;
  std::optional<Rows> latest_;
  unsigned long window_ = 0;
};

void screenshot(const QString& name) {
  const QString folder = QStringLiteral(VELQUIN_BUILD_DIR "/screenshots/welcome");
  QDir().mkpath(folder);
  // ImageMagick's import captures the whole root window, so window decorations and placement
  // appear in the image. The path is quoted for the shell.
  test::run(("import -window root '" + folder + "/" + name + ".png'").toStdString());
}

void click(QPoint point) {
  // --sync makes xdotool wait until the pointer has reached the point before it clicks button 1.
  ASSERT_TRUE(test::xdotool("mousemove --sync " + std::to_string(point.x()) + " " +
                            std::to_string(point.y()) + " click 1"));
}

class WelcomeWindowX11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The private bus is started once for the suite, before any probe reads its address.
    test::PrivateSessionBus::instance();
    test::ensureApplication<QCoreApplication>();
  }

  WelcomeWindowX11() {
    QDir home(home_.path());
    home.mkpath(".config");
    QFile dirs(home.filePath(".config/user-dirs.dirs"));
    EXPECT_TRUE(dirs.open(QIODevice::WriteOnly));
    // The user-dirs file points the desktop, documents and download folders into the temporary
    // home. The three folders are then created, so each exists unless a test removes it.
    dirs.write("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
               "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
    dirs.close();
    for (const char* folder : {"Desktop", "Documents", "Downloads"}) home.mkpath(folder);
  }

  std::unique_ptr<Probe> start(const QStringList& arguments) {
    auto probe = std::make_unique<Probe>(home_.path(), arguments);
    // EXPECT rather than ASSERT: the probe is returned, and later cleaned up, even if no SHOWN
    // line came.
    EXPECT_TRUE(probe->waitForLine("SHOWN"));
    return probe;
  }

  // A first showing reports all five rows. Since SHOWN clears latest_, an accepted report was laid
  // out after the window was placed.
  static bool isFirstShowing(const Rows& rows) { return rows.rows.size() == 5; }

  QTemporaryDir home_;
};

TEST_F(WelcomeWindowX11, FirstPollFillsTheRowsAndTurnOnRegistersTheLoginItem) {
  QProcess server;
  // notify-double is started on the private bus as the notification server, so row 0 can become
  // complete once the poll runs.
  ASSERT_EQ(test::startDaemon(server, NOTIFY_DOUBLE, {}), "ready");
  // --hold-first-poll delays the first status read until "go" is sent. The STATUS count of 0 below
  // confirms the hold.
  auto probe = start({"--hold-first-poll", "--sample", VELQUIN_SAMPLE});
  const std::optional<Rows> before = probe->waitForRows(isFirstShowing);
  ASSERT_TRUE(before);
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(before->field(row, "icon"), "circle") << row;
    EXPECT_NE(before->field(row, "button"), "-") << row;
  }
  EXPECT_EQ(probe->count("STATUS"), 0);
  screenshot("before-first-poll");

  probe->send("go");
  const std::optional<Rows> after = probe->waitForRows([](const Rows& rows) {
    return rows.field(0, "icon") == "checkmark.circle.fill";
  });
  ASSERT_TRUE(after);
  EXPECT_EQ(after->field(0, "button"), "-");
  EXPECT_EQ(after->field(2, "icon"), "circle");
  // folders lists glyph:name pairs in the order desktop, documents, downloads.
  EXPECT_EQ(after->field(2, "folders"), "minus:Desktop,minus:Documents,minus:Downloads");
  EXPECT_EQ(probe->count("LIST"), 0) << "no folder was asked yet";
  screenshot("after-first-poll");

  // The size is asked of the X server itself. It must be 560 wide and equal to the size the probe
  // reported.
  const QRect geometry = test::serverGeometry(probe->window());
  EXPECT_EQ(geometry.width(), 560);
  EXPECT_EQ(geometry.size(), after->size);

  // Clicking row 1's button registers the login item, which writes an autostart desktop file under
  // the temporary home's .config.
  click(after->buttonCentre(1));
  const std::optional<Rows> registered = probe->waitForRows([](const Rows& rows) {
    return rows.field(1, "icon") == "checkmark.circle.fill";
  });
  ASSERT_TRUE(registered);
  EXPECT_EQ(registered->field(1, "button"), "-");
  EXPECT_TRUE(QFile::exists(home_.filePath(".config/autostart/velquin.desktop")));
  screenshot("launch-at-login-on");
}

TEST_F(WelcomeWindowX11, AMissingDesktopReadsAsNotFoundAndAMissingSampleShowsTheProblem) {
  // The desktop folder is removed before the probe starts, so listing it answers missing.
  QDir(home_.filePath("Desktop")).removeRecursively();
  // The sample path names a file that does not exist, so preparing the sample fails with ENOENT.
  auto probe = start({"--sample", home_.filePath("missing.png")});
  const std::optional<Rows> shown = probe->waitForRows(isFirstShowing);
  ASSERT_TRUE(shown);
  click(shown->buttonCentre(2));
  const std::optional<Rows> missing = probe->waitForRows([](const Rows& rows) {
    return rows.field(2, "icon") == "exclamationmark.circle.fill";
  });
  ASSERT_TRUE(missing);
  // Only the removed desktop folder gets xmark. The two that exist are listed and get checkmark.
  EXPECT_EQ(missing->field(2, "folders"), "xmark:Desktop,checkmark:Documents,checkmark:Downloads");
  EXPECT_EQ(missing->field(2, "note"), "1");
  EXPECT_EQ(missing->field(2, "button"), "-") << "nothing here can bring a folder back";
  screenshot("desktop-missing");

  click(missing->buttonCentre(4));
  // problem stays "-" until the probe reports one.
  const std::optional<Rows> problem = probe->waitForRows([](const Rows& rows) { return rows.problem != "-"; });
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->problem, "Couldn't prepare the sample: No such file or directory");
  EXPECT_EQ(test::serverGeometry(probe->window()).size(), problem->size) << "the window follows its content";
  screenshot("sample-missing");
}

TEST_F(WelcomeWindowX11, ReturnHidesTheWindowUntilShownAgainWhichListsTheAskedFoldersOnce) {
  auto probe = start({"--sample", VELQUIN_SAMPLE});
  const std::optional<Rows> shown = probe->waitForRows(isFirstShowing);
  ASSERT_TRUE(shown);
  click(shown->buttonCentre(2));
  ASSERT_TRUE(probe->waitForRows([](const Rows& rows) { return rows.field(2, "icon") == "checkmark.circle.fill"; }));

  // The window must have focus before the key press, so --sync waits for the focus change before
  // Return is sent.
  ASSERT_TRUE(test::xdotool("windowfocus --sync " + std::to_string(probe->window()) + " key Return"));
  ASSERT_TRUE(probe->waitForLine("HIDDEN"));
  // Once the window is unmapped, xwininfo's output no longer contains IsViewable.
  EXPECT_EQ(test::run("xwininfo -id " + std::to_string(probe->window()) + " 2>/dev/null").find("IsViewable"),
            std::string::npos);
  // The line count is saved here so that every later count covers only what happened after hiding.
  const qsizetype hiddenAt = probe->lineCount();
  // A real X server and a real clock: the poll, were it still running, would read
  // twice in this time.
  QElapsedTimer quiet;
  quiet.start();
  // The test waits three seconds of real time, with a 10-second limit. No STATUS line may appear
  // in that time, and the process must still be running, since hiding does not quit.
  probe->waitFor([&] { return quiet.elapsed() >= 3000; }, 10000);
  EXPECT_EQ(probe->count("STATUS", hiddenAt), 0);
  EXPECT_TRUE(probe->running());

  probe->send("show");
  // The wait lasts until showing again has produced at least three LIST lines, one STATUS line and
  // one SHOWN line.
  ASSERT_TRUE(probe->waitFor([&] {
    return probe->count("LIST", hiddenAt) >= 3 && probe->count("STATUS", hiddenAt) >= 1 &&
           probe->count("SHOWN", hiddenAt) >= 1;
  }));
  // Exactly three LIST lines: each of the three folders asked for earlier is listed once.
  EXPECT_EQ(probe->count("LIST", hiddenAt), 3);
  const QRect placed = test::serverGeometry(probe->window());
  screenshot("shown-again");
  const qsizetype before = probe->lineCount();
  probe->send("show");
  // A second show of a visible window is checked by its fresh STATUS line. After that, the
  // window's geometry on the server must not have changed.
  ASSERT_TRUE(probe->waitFor([&] { return probe->count("STATUS", before) >= 1; }));
  EXPECT_EQ(test::serverGeometry(probe->window()), placed) << "a visible window stays put";
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// The real program at launch and at rest, started with the environment it is given
// (the end-to-end suite's X server, session bus and fresh home):
// - launch: from starting the process to its first log line "Zone ready" and to
//   "Watching for new screenshots" (the last step before the warm-up), medians of
//   5 launches;
// - at rest: after "OCR ready", the CPU time (user + system, /proc/PID/stat) over
//   60 s (VELQUIN_IDLE_SECONDS for another span) as a percentage of one core, and
//   the resident set size (VmRSS) once warmed up.
// - drop to review: a 4 KB text file dragged from drag-source onto the notch,
//   from just before the XTest button release (xdotool) to the log line
//   "Analysis:", median of 10 launches;
// - CPU (as at rest) over 20 s (VELQUIN_HELD_SECONDS) with a file drag held still
//   over the notch, and with the tray open (a redacted screenshot in it, the
//   pointer resting on it).
// Every launch ends with SIGTERM and must exit 0.
#include <signal.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A launched program whose standard error is read for log lines.
class Program {
 public:
  Program() {
    process_.setProgram(QStringLiteral(VELQUIN_PROGRAM));
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setReadChannel(QProcess::StandardError);
    process_.start();
    if (!process_.waitForStarted(30000)) throw std::runtime_error("velquin did not start");
  }
  ~Program() {
    if (process_.state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
      if (!process_.waitForFinished(60000)) process_.kill();
      process_.waitForFinished(10000);
    }
  }

  // Reads the log until a line holds `text` (at most 120 s).
  void waitFor(const char* text) {
    const QDeadlineTimer deadline(120000);
    while (!log_.contains(text)) {
      if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) {
        throw std::runtime_error(std::string("no log line: ") + text + "\nlog:\n" + log_.toStdString());
      }
      process_.waitForReadyRead(1000);
      log_ += process_.readAllStandardError();
    }
  }

  // Reads what the log has gained within `milliseconds`.
  void readLog(int milliseconds) {
    process_.waitForReadyRead(milliseconds);
    log_ += process_.readAllStandardError();
  }

  bool logContains(const char* text) const { return log_.contains(text); }

  pid_t pid() const { return static_cast<pid_t>(process_.processId()); }

  int terminate() {
    ::kill(pid(), SIGTERM);
    process_.waitForFinished(60000);
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }

 private:
  QProcess process_;
  QByteArray log_;
};

std::string procFile(pid_t pid, const char* name) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/" + name);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

double cpuSeconds(pid_t pid) {
  const std::string text = procFile(pid, "stat");
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long long ticks = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14 || index == 15) ticks += std::stoll(field);
    if (index == 15) break;
  }
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double rssMegabytes(pid_t pid) {
  std::istringstream status(procFile(pid, "status"));
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_Launch(benchmark::State& state) {
  std::vector<double> toZoneReady;
  std::vector<double> toWatching;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    Program program;
    program.waitFor("Zone ready");
    toZoneReady.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    program.waitFor("Watching for new screenshots");
    toWatching.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    program.waitFor("OCR ready");
    if (program.terminate() != 0) state.SkipWithError("SIGTERM did not end the program with 0");
  }
  state.counters["zone_ready_median_s"] = median(toZoneReady);
  state.counters["watching_median_s"] = median(toWatching);
}
BENCHMARK(BM_Launch)->Iterations(5)->Unit(benchmark::kSecond);

void BM_AtRestAfterWarmUp(benchmark::State& state) {
  const char* span = std::getenv("VELQUIN_IDLE_SECONDS");
  const int idle = span ? std::atoi(span) : 60;
  for (auto _ : state) {
    Program program;
    program.waitFor("OCR ready");
    const double cpuBefore = cpuSeconds(program.pid());
    const Clock::time_point before = Clock::now();
    QThread::sleep(static_cast<unsigned long>(idle));  // the span measured, not a wait for an event
    const double wall = std::chrono::duration<double>(Clock::now() - before).count();
    state.counters["cpu_percent"] = 100.0 * (cpuSeconds(program.pid()) - cpuBefore) / wall;
    state.counters["rss_mb"] = rssMegabytes(program.pid());
    if (program.terminate() != 0) state.SkipWithError("SIGTERM did not end the program with 0");
  }
}
BENCHMARK(BM_AtRestAfterWarmUp)->Iterations(1)->Unit(benchmark::kSecond);

// Runs a helper program to its end (at most 60 s); false when it failed.
bool run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

bool xdotool(const QStringList& arguments) { return run(QStringLiteral("xdotool"), arguments); }

QString home() { return QDir::homePath(); }

// The settings of a user who has seen the welcome window (it stays out of the way).
void skipWelcome() {
  const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME", home() + QStringLiteral("/.config")) +
                         QStringLiteral("/Velquin");
  QDir().mkpath(folder);
  QFile settings(folder + QStringLiteral("/settings.json"));
  if (!settings.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write settings.json");
  settings.write(R"({"welcomeShown": true})");
}

// A 4 KB text file with an IBAN and an e-mail address.
QString makeTextFile() {
  QDir().mkpath(home() + QStringLiteral("/Documents"));
  const QString path = home() + QStringLiteral("/Documents/invoice.txt");
  QByteArray text = "Payment to IT60X0542811101000000123456, questions to mario.rossi@example.com.\n";
  for (int line = 1; text.size() < 4096; ++line) {
    text += "Line " + QByteArray::number(line) + " of the notes that come with the invoice.\n";
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the text file");
  file.write(text.left(4096));
  return path;
}

// drag-source holding `file`: its window shown, the button pressed on it and the
// pointer moved over the notch until the program logs that the drag entered it.
class HeldDrag {
 public:
  HeldDrag(Program& program, const QString& file) {
    source_.setProgram(QStringLiteral(DRAG_SOURCE_PROGRAM));
    source_.setArguments({QStringLiteral("files"), file});
    source_.start();
    const QDeadlineTimer deadline(60000);
    QByteArray out;
    while (!out.contains('\n')) {
      if (deadline.hasExpired()) throw std::runtime_error("drag-source did not show its window");
      source_.waitForReadyRead(1000);
      out += source_.readAllStandardOutput();
    }
    const QList<QByteArray> words = out.left(out.indexOf('\n')).split(' ');
    const QString x = QString::fromLatin1(words.value(1));
    const QString y = QString::fromLatin1(words.value(2));
    xdotool({QStringLiteral("mousemove"), x, y, QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 4; ++step) {
      xdotool({QStringLiteral("mousemove"), QString::number(x.toInt() + 15 * step),
               QString::number(y.toInt() + 10 * step)});
    }
    for (int step = 0; !program.logContains("Drag entered the zone"); ++step) {
      if (deadline.hasExpired()) throw std::runtime_error("the drag never entered the zone");
      xdotool({QStringLiteral("mousemove"), QString::number(958 + step % 5), QStringLiteral("8")});
      program.readLog(100);
    }
    // A user's hand rests a moment over the target: the drag source drops on a
    // release only once the target has answered its last position.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("960"), QStringLiteral("8")});
    QThread::msleep(500);
  }
  ~HeldDrag() {
    source_.kill();
    source_.waitForFinished(10000);
  }

 private:
  QProcess source_;
};

void BM_DropToReview(benchmark::State& state) {
  skipWelcome();
  const QString file = makeTextFile();
  std::vector<double> seconds;
  for (auto _ : state) {
    Program program;
    program.waitFor("OCR ready");
    HeldDrag drag(program, file);
    const Clock::time_point released = Clock::now();
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    program.waitFor("Analysis:");
    seconds.push_back(std::chrono::duration<double>(Clock::now() - released).count());
    if (program.terminate() != 0) state.SkipWithError("SIGTERM did not end the program with 0");
  }
  state.counters["median_ms"] = 1000 * median(seconds);
}
BENCHMARK(BM_DropToReview)->Iterations(10)->Unit(benchmark::kMillisecond);

int heldSeconds() {
  const char* span = std::getenv("VELQUIN_HELD_SECONDS");
  return span ? std::atoi(span) : 20;
}

// CPU of `program` as a percentage of one core over `seconds` of wall time.
double cpuPercentOver(const Program& program, int seconds) {
  const double cpuBefore = cpuSeconds(program.pid());
  const Clock::time_point before = Clock::now();
  QThread::sleep(static_cast<unsigned long>(seconds));  // the span measured, not a wait for an event
  const double wall = std::chrono::duration<double>(Clock::now() - before).count();
  return 100.0 * (cpuSeconds(program.pid()) - cpuBefore) / wall;
}

void BM_DragHeldStill(benchmark::State& state) {
  skipWelcome();
  const QString file = makeTextFile();
  for (auto _ : state) {
    Program program;
    program.waitFor("OCR ready");
    {
      HeldDrag drag(program, file);
      state.counters["cpu_percent"] = cpuPercentOver(program, heldSeconds());
      xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
      program.waitFor("Drop: 1 accepted");
    }
    if (program.terminate() != 0) state.SkipWithError("SIGTERM did not end the program with 0");
  }
}
BENCHMARK(BM_DragHeldStill)->Iterations(1)->Unit(benchmark::kSecond);

// The root rectangle's centre of what the program's probe calls `name` once two
// answers 200 ms apart agree: the views spring into place (60 s).
QPoint probeCentre(const QString& name) {
  const QDeadlineTimer deadline(60000);
  std::optional<QPoint> previous;
  while (!deadline.hasExpired()) {
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                 QStringLiteral("velquin.E2EProbe"), QStringLiteral("--object-path"), QStringLiteral("/"),
                 QStringLiteral("--method"), QStringLiteral("velquin.E2EProbe.Rect"), name});
    gdbus.waitForFinished(60000);
    const QString reply = QString::fromUtf8(gdbus.readAllStandardOutput());
    const QRegularExpressionMatch numbers =
        QRegularExpression(QStringLiteral("(-?\\d+), (-?\\d+), (\\d+), (\\d+)")).match(reply);
    if (gdbus.exitCode() == 0 && numbers.hasMatch()) {
      const QPoint centre(numbers.captured(1).toInt() + numbers.captured(3).toInt() / 2,
                          numbers.captured(2).toInt() + numbers.captured(4).toInt() / 2);
      if (previous == centre) return centre;
      previous = centre;
    } else {
      previous.reset();
    }
    QThread::msleep(200);  // polling interval while the widget is not shown or still moving
  }
  throw std::runtime_error("the probe never found " + name.toStdString());
}

void clickAt(QPoint point) {
  xdotool({QStringLiteral("mousemove"), QString::number(point.x() - 2), QString::number(point.y()),
           QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
           QStringLiteral("click"), QStringLiteral("1")});
}

void BM_TrayOpen(benchmark::State& state) {
  skipWelcome();
  const QString screenshots = qEnvironmentVariable("XDG_PICTURES_DIR", home() + QStringLiteral("/Pictures")) +
                              QStringLiteral("/Screenshots");
  QDir().mkpath(screenshots);
  for (auto _ : state) {
    QFile::remove(screenshots + QStringLiteral("/Screenshot from 2024-05-01 12-34-56.png"));
    QFile::remove(screenshots + QStringLiteral("/Screenshot from 2024-05-01 12-34-56_r.png"));
    qputenv("VELQUIN_E2E_PROBE", "1");
    Program program;
    program.waitFor("OCR ready");
    run(QStringLiteral("convert"),
        {QStringLiteral("-size"), QStringLiteral("900x120"), QStringLiteral("xc:white"), QStringLiteral("-font"),
         QStringLiteral("DejaVu-Sans"), QStringLiteral("-pointsize"), QStringLiteral("32"),
         QStringLiteral("-fill"), QStringLiteral("black"), QStringLiteral("-annotate"), QStringLiteral("+20+70"),
         QStringLiteral("anna.bianchi@example.org"),
         screenshots + QStringLiteral("/Screenshot from 2024-05-01 12-34-56.png")});
    program.waitFor("A screenshot was saved");
    clickAt(probeCentre(QStringLiteral("offerRedact")));
    program.waitFor("Analysis:");
    clickAt(probeCentre(QStringLiteral("reviewRedact")));
    program.waitFor("Spat 1 copies into the tray");
    // The tray stays open while the pointer rests on it.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("960"), QStringLiteral("100")});
    probeCentre(QStringLiteral("button:Show in Folder"));
    state.counters["cpu_percent"] = cpuPercentOver(program, heldSeconds());
    if (program.terminate() != 0) state.SkipWithError("SIGTERM did not end the program with 0");
  }
}
BENCHMARK(BM_TrayOpen)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

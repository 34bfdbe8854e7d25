// SPDX-License-Identifier: GPL-3.0-or-later
// The welcome window's reads. BM_RefreshStatus: one refreshStatus() round of the
// model (the notification permission asked on a private session bus where
// notify-double runs, the login item, the settings), reporting the median
// round as median_ms. BM_FolderAccessRequest and BM_BareReaddir: asking for a
// folder of 50,000 entries (flag written, listed on a worker, answer back on the
// GUI thread) and a plain opendir/readdir loop over the same folder.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/scheduling/SystemScheduler.h"
#include "app/linux/NotificationPermissionProbe.h"
#include "app/welcome/WelcomeModel.h"
#include "bench/support/GuiBenchmarkMain.h"
#include "tests/app/support/PrivateSessionBus.h"
#include "tests/app/support/TestDaemon.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;

constexpr int folderEntries = 50000;

// Processes events until `done` holds.
void runUntil(const bool& done) {
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct Services {
  QTemporaryDir folder;
  SettingsStore store{fs::path(folder.path().toStdString()) / "settings.json"};
  AppSettings settings{store};
  LoginItemService login{LoginItemService::Environment{folder.path() + "/config", {}, "/usr/bin/velquin"}};
  QThreadPool pool;
  FolderAccess access{store, pool};
  SystemScheduler scheduler;
};

void BM_RefreshStatus(benchmark::State& state) {
  test::PrivateSessionBus::instance();
  QProcess server;
  if (test::startDaemon(server, NOTIFY_DOUBLE, {}) != "ready") state.SkipWithError("notify-double did not start");
  Services services;
  WelcomeModel model(WelcomeModel::Services{
      NotificationPermissionProbe(), services.login, services.settings, services.store, services.access,
      services.scheduler, [](const QUrl&) {}, [] {}, [] {}});
  std::vector<double> rounds;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    bool done = false;
    model.refreshStatus([&done] { done = true; });
    runUntil(done);
    rounds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  server.terminate();
  server.waitForFinished();
  std::sort(rounds.begin(), rounds.end());
  state.counters["median_ms"] = rounds.empty() ? 0.0 : rounds[rounds.size() / 2];
  if (model.notifications() != Step::done) state.SkipWithError("the notification server was not seen");
}
BENCHMARK(BM_RefreshStatus)->Unit(benchmark::kMillisecond);

const fs::path& bigFolder() {
  static QTemporaryDir root;
  static const fs::path folder = [] {
    const fs::path path = fs::path(root.path().toStdString()) / "many";
    fs::create_directories(path);
    for (int index = 0; index < folderEntries; ++index) std::ofstream(path / ("entry-" + std::to_string(index)));
    return path;
  }();
  return folder;
}

void BM_FolderAccessRequest(benchmark::State& state) {
  const fs::path& folder = bigFolder();
  Services services;
  FolderAccess access(services.store, services.pool, listFolder, [&folder](Folder) { return folder; });
  for (auto _ : state) {
    bool done = false;
    bool listed = false;
    access.request(Folder::documents, [&](FolderAnswer answer) {
      listed = answer == FolderAnswer::listed;
      done = true;
    });
    runUntil(done);
    if (!listed) state.SkipWithError("the folder was not listed");
  }
}
BENCHMARK(BM_FolderAccessRequest)->Unit(benchmark::kMillisecond);

void BM_BareReaddir(benchmark::State& state) {
  const fs::path& folder = bigFolder();
  for (auto _ : state) {
    DIR* dir = ::opendir(folder.c_str());
    std::size_t count = 0;
    while (::readdir(dir) != nullptr) ++count;
    ::closedir(dir);
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_BareReaddir)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velquin

int main(int argc, char** argv) { return velquin::bench::runBenchmarksIn<QCoreApplication>(argc, argv); }

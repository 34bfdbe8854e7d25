// SPDX-License-Identifier: GPL-3.0-or-later
// hotkey_latency: how long a grabbed key press takes from the X server to the
// hot key's onKeyDown, through the real X11 layer and Qt's event loop. The program
// starts its own Xvfb (the test suite's fixture script), registers F5 as a hot
// key, and presses it with XTest from a second connection, one press per
// iteration. Beside it, a raw xcb round trip (GetInputFocus) on that second
// connection, in the same run. Both report median and p99 in microseconds.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "GlobalShortcuts/HotKeyLayer.h"
#include "GlobalShortcuts/XcbKeyGrabber.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint8_t f5Keycode = 71;

std::string display;

void reportPercentiles(benchmark::State& state, std::vector<double> micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void BM_HotKeyLatency(benchmark::State& state) {
  GlobalShortcuts::XcbKeyGrabber grabber(display.c_str());
  GlobalShortcuts::HotKeyLayer layer(grabber);
  QEventLoop loop;
  int downs = 0;
  const auto status = layer.register_(GlobalShortcuts::Shortcut::decoded(96, 0),
                                      {[&](const auto&) {
                                         ++downs;
                                         loop.quit();
                                       },
                                       {}, {}});
  xcb_connection_t* typist = xcb_connect(display.c_str(), nullptr);
  if (!status.ok() || xcb_connection_has_error(typist)) {
    state.SkipWithError("no X server or no grab");
    xcb_disconnect(typist);
    return;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(typist)).data->root;
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);

  std::vector<double> latencies;
  std::vector<double> roundTrips;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    xcb_test_fake_input(typist, XCB_KEY_PRESS, f5Keycode, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_flush(typist);
    const int before = downs;
    giveUp.start(2000);
    loop.exec();
    if (downs == before) {
      state.SkipWithError("the press never arrived");
      break;
    }
    latencies.push_back(microsSince(start));
    state.PauseTiming();
    xcb_test_fake_input(typist, XCB_KEY_RELEASE, f5Keycode, XCB_CURRENT_TIME, root, 0, 0, 0);
    const Clock::time_point roundTrip = Clock::now();
    std::free(xcb_get_input_focus_reply(typist, xcb_get_input_focus(typist), nullptr));
    roundTrips.push_back(microsSince(roundTrip));
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  reportPercentiles(state, latencies);
  std::sort(roundTrips.begin(), roundTrips.end());
  if (!roundTrips.empty()) state.counters["round_trip_median_us"] = roundTrips[roundTrips.size() / 2];
  xcb_disconnect(typist);
}
BENCHMARK(BM_HotKeyLatency)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string state = std::string(VELQUIN_BENCH_DIR) + "/xvfb-hotkey-latency";
  const std::string fixture = VELQUIN_XVFB_FIXTURE;
  if (std::system((fixture + " start '" + state + "' > /dev/null").c_str()) != 0) return 1;
  std::getline(std::ifstream(state + "/display"), display);
  int status = 0;
  {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
      status = 1;
    } else {
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
  }
  std::system((fixture + " stop '" + state + "'").c_str());
  return status;
}

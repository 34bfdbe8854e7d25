// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "app/tray/ResumeGate.h"

namespace velquin {
namespace {

// Only the first claim on a gate succeeds.
TEST(ThumbnailResumeGate, FirstClaimWinsAndEveryLaterOneLoses) {
  ResumeGate gate;
  EXPECT_TRUE(gate.claim());
  EXPECT_FALSE(gate.claim());
  EXPECT_FALSE(gate.claim());
}

// Two threads claim each of 100,000 gates in the same order; every gate must have exactly one
// winner.
TEST(ThumbnailResumeGate, TwoThreadsRacingForEachOfManyGatesLeaveOneWinnerEach) {
  constexpr std::size_t gateCount = 100'000;
  std::vector<ResumeGate> gates(gateCount);
  std::vector<std::uint8_t> firstWon(gateCount);
  std::vector<std::uint8_t> secondWon(gateCount);
  std::atomic<int> ready{0};
  auto race = [&](std::vector<std::uint8_t>& won) {
    ready.fetch_add(1);
    // Spin until both threads have arrived, so they start together and race on the same gates.
    while (ready.load() < 2) {
    }
    for (std::size_t i = 0; i < gateCount; ++i) {
      won[i] = gates[i].claim() ? 1 : 0;
    }
  };
  std::thread first(race, std::ref(firstWon));
  std::thread second(race, std::ref(secondWon));
  first.join();
  second.join();
  std::size_t secondWins = 0;
  for (std::size_t i = 0; i < gateCount; ++i) {
    ASSERT_EQ(firstWon[i] + secondWon[i], 1) << "gate " << i;
    secondWins += secondWon[i];
  }
  // The second thread's share of wins is only recorded, not asserted, since it varies from run to
  // run.
  RecordProperty("secondThreadWins", static_cast<int>(secondWins));
}

}  // namespace
}  // namespace velquin

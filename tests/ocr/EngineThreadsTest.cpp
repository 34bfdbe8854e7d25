// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>

#include <thread>

#include "library/ocr/EngineThreads.h"
#include "library/ocr/OcrEngine.h"

namespace velquin {
namespace {

// The engine brings its OpenMP runtime into the process; the limit holds on the
// thread that set it, only while the guard lives, and a recognition leaves the
// thread as it found it.
TEST(EngineThreads, ParallelRegionsRunOnTheCallingThreadAloneWhileTheGuardLives) {
  OcrEngine engine;
  QImage blank(64, 32, QImage::Format_Grayscale8);
  blank.fill(255);
  const int before = OneThreadPerEngine::parallelRegionLimit();
  if (std::thread::hardware_concurrency() > 1) {
    EXPECT_GT(before, 1) << "no OpenMP runtime found";
  }
  int elsewhere = 0;
  {
    const OneThreadPerEngine guard;
    EXPECT_EQ(OneThreadPerEngine::parallelRegionLimit(), 1);
    std::thread other([&] { elsewhere = OneThreadPerEngine::parallelRegionLimit(); });
    other.join();
  }
  EXPECT_EQ(elsewhere, before);
  EXPECT_EQ(OneThreadPerEngine::parallelRegionLimit(), before);
  EXPECT_TRUE(engine.recognize(blank, EngineMapping::resampled(blank.size(), blank.size()), 300).pieces.empty());
  EXPECT_EQ(OneThreadPerEngine::parallelRegionLimit(), before);
}

}  // namespace
}  // namespace velquin

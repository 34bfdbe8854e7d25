// SPDX-License-Identifier: GPL-3.0-or-later
// GifInfo::read (and readFile) over arbitrary bytes.
//
// Contract: input without a GIF87a/GIF89a signature gives nothing; a result has at
// most kMaxFrames delays, each finite, not negative and at most 655.35 s (a 16-bit
// count of hundredths), a loop count within 0...65535 when present; readFile() of the
// same bytes gives the same result.
#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ScratchFile.h"
#include "library/images/GifInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto animation = velquin::GifInfo::read(input);
  const bool signature = input.startsWith("GIF87a") || input.startsWith("GIF89a");
  VELQUIN_FUZZ_CHECK(signature || !animation, "a result without a GIF signature");
  const auto path = velquin::fuzz::writeScratchFile("animation.gif", data, size);
  VELQUIN_FUZZ_CHECK(velquin::GifInfo::readFile(QString::fromStdString(path.string())) == animation,
                     "readFile() differs from read()");
  if (!animation) return 0;
  VELQUIN_FUZZ_CHECK(animation->frameDelays.size() <= velquin::GifInfo::kMaxFrames, "too many delays kept");
  for (const double delay : animation->frameDelays) {
    VELQUIN_FUZZ_CHECK(std::isfinite(delay) && delay >= 0 && delay <= 655.35, "delay outside its range");
  }
  if (animation->loopCount) {
    VELQUIN_FUZZ_CHECK(*animation->loopCount >= 0 && *animation->loopCount <= 65535, "loop count outside its range");
  }
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The frames of one image file shared by several threads: a single FrameSequence
// decodes them in file order, each frame once, and a thread that asks for frame i
// waits until frames 0 ... i-1 have been decoded.
//
// The constructor opens the file as FrameSequence does (and throws what it
// throws). frame(i) returns frame i as FrameSequence::next() gives it, or throws
// its error; every index from 0 to count() - 1 must be asked for exactly once, by
// any thread. After a frame fails, every later frame throws
// AnalysisError::unreadable without decoding anything. Only the frame being decoded
// is held here; a returned frame belongs to its caller alone.
#pragma once

#include <QImage>
#include <QString>

#include <condition_variable>
#include <mutex>

#include "library/images/FrameSequence.h"

namespace velquin {

class OrderedFrames {
 public:
  explicit OrderedFrames(const QString& path);

  int count() const { return count_; }

  QImage frame(int index);

 private:
  FrameSequence frames_;
  const int count_;
  std::mutex mutex_;
  std::condition_variable turn_;
  int next_ = 0;
  bool failed_ = false;
};

}  // namespace velquin

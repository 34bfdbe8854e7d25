// SPDX-License-Identifier: GPL-3.0-or-later
// A thumbnail generator whose answers the test decides: by default each request is
// answered at once with a grey 360x300 bitmap; while holding, requests wait until
// the test answers them, from whatever thread it likes.
#pragma once

#include <QColor>
#include <QImage>

#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "app/tray/ThumbnailGenerator.h"

namespace velquin::test {

class ScriptedThumbnailGenerator final : public ThumbnailGenerator {
 public:
  struct Request {
    std::filesystem::path path;
    Done done;
  };

  static QImage bitmap() {
    QImage image(360, 300, QImage::Format_RGB32);
    image.fill(QColor(90, 90, 90));
    return image;
  }

  void holdRequests(bool hold) { hold_ = hold; }

  void request(const std::filesystem::path& path, Done done) override {
    if (!hold_) {
      done(bitmap());
      return;
    }
    std::lock_guard lock(mutex_);
    requests_.push_back({path, std::move(done)});
  }

  // The held requests so far, in order.
  std::vector<Request> held() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  bool hold_ = false;
  std::mutex mutex_;
  std::vector<Request> requests_;
};

}  // namespace velquin::test

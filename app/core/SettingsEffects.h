// SPDX-License-Identifier: GPL-3.0-or-later
// The services AppSettings drives when a setting changes, wired at launch.
//
// RetentionTarget takes the tray retention in seconds (the tray drops entries now
// too old). ScreenshotWatching starts or stops noticing new screenshots; starting
// a running watcher and stopping a stopped one do nothing. LoginItem registers or
// unregisters the program as started at login and throws LoginItemError, carrying
// the service's readable reason, when it cannot.
#pragma once

#include <stdexcept>
#include <string>

namespace velquin {

class RetentionTarget {
 public:
  virtual ~RetentionTarget() = default;
  virtual void setRetention(double seconds) = 0;
};

class ScreenshotWatching {
 public:
  virtual ~ScreenshotWatching() = default;
  virtual void start() = 0;
  virtual void stop() = 0;
};

class LoginItemError : public std::runtime_error {
 public:
  explicit LoginItemError(const std::string& reason) : std::runtime_error(reason) {}
};

class LoginItem {
 public:
  virtual ~LoginItem() = default;
  virtual void registerItem() = 0;
  virtual void unregisterItem() = 0;
};

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// Watches this program's own events of chosen types before their receivers see
// them, through an application-wide event filter. The callback answers whether an
// event passes on or is swallowed. Inactive until start(), which installs the
// filter (once, however often it is called); stop() and the destructor remove it.
// start() needs an application object and does nothing without one. GUI thread
// only.
#pragma once

#include <QEvent>
#include <QObject>
#include <QSet>

#include <functional>

namespace GlobalShortcuts {

class LocalEventMonitor : public QObject {
  Q_OBJECT

 public:
  enum class Verdict { pass, swallow };
  using Callback = std::function<Verdict(QObject* receiver, QEvent* event)>;

  LocalEventMonitor(QSet<QEvent::Type> events, Callback callback);
  ~LocalEventMonitor() override;

  LocalEventMonitor& start();
  void stop();

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const QSet<QEvent::Type> events_;
  const Callback callback_;
  bool active_ = false;
};

}  // namespace GlobalShortcuts

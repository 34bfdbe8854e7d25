// SPDX-License-Identifier: GPL-3.0-or-later
// The drag selection as the X server reports it, on a private xcb connection.
//
// XFixes tells of every SetSelectionOwner of XdndSelection on the root window; the
// connection is read through a QSocketNotifier on the GUI thread. A new owner is
// this program's own when its id lies in the id range of the program's Qt
// connection. The owner's XdndTypeList is read when the change arrives; the
// owner's conversions are asked for through X11SelectionReader, at the current
// time and then at the server times of the pointer's latest motions, newest
// first. The times come from XInput's raw motion events on the root window, which
// arrive during any grab: a drag source may answer only a request stamped with the
// time of the motion behind its last position message (Qt's does), and that
// motion is one of them. Without an X display or XFixes, the source reports
// nothing and no button is held; without XInput 2.1 only the current time is
// asked.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "app/linux/DragEventSource.h"
#include "app/linux/XcbConnection.h"

namespace velquin {

class X11DragEventSource final : public QObject, public DragEventSource {
 public:
  explicit X11DragEventSource(QObject* parent = nullptr);
  ~X11DragEventSource() override;

  bool isAvailable() const { return xfixesEvent_ != 0; }

  void start(Changed changed) override;
  void stop() override;
  std::int64_t changeCount() const override { return count_; }
  bool leftButtonHeld() const override;
  std::optional<QStringList> ownerTypes() const override;
  std::optional<QStringList> ownerTargets() const override;
  std::optional<QByteArray> ownerUriList() const override;

  // How long ownerTargets() and ownerUriList() wait for the owner's answer. An
  // owner that lets that time pass without answering ownerAsksUnanswered times is
  // not asked again (the asks run on the GUI thread) until the drag selection
  // changes owner. A source may be too busy to answer while it starts its drag,
  // so one silence alone does not end the asking.
  static constexpr int ownerAnswerTimeoutMs = 100;
  static constexpr int ownerAsksUnanswered = 3;
  // How many of the latest motion times an ask tries (all in one batch, so a
  // fast mouse's motions of the last moments are all covered).
  static constexpr std::size_t motionTimesKept = 256;

 private:
  void readEvents();
  template <typename Ask>
  auto askOwner(Ask ask) const -> decltype(ask());
  std::optional<QStringList> typeList(xcb_window_t owner) const;
  void selectRawMotion(bool on);
  std::vector<std::uint32_t> askTimes() const;

  XcbConnection x_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t selection_ = 0;
  xcb_atom_t typeListAtom_ = 0;
  std::uint8_t xfixesEvent_ = 0;
  std::uint8_t xinputOpcode_ = 0;
  std::deque<std::uint32_t> motionTimes_;  // newest last
  std::unique_ptr<QSocketNotifier> notifier_;
  Changed changed_;
  std::int64_t count_ = 0;
  mutable std::int64_t askedOwnerCount_ = -1;  // the owner change the asks below were made of
  mutable int unansweredAsks_ = 0;
};

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// What one notch zone shows: a case of NotchModel::Phase with its payload.
//
// The cases are declared in the design's order. working and failed carry a title
// and a note, offer carries a ScreenshotOffer, the others nothing. Two phases are
// equal when their cases and payloads are equal, so a working phase with another
// note is a change. The three groups the zone's controller tests are functions.
#pragma once

#include <QString>

#include <optional>

#include "app/core/ScreenshotOffer.h"

namespace velquin {

class NotchPhase {
 public:
  enum class Kind {
    working,
    failed,
    offer,
    idle,
    armed,
    hovering,
    review,
    rejected,
    collecting,
    pile,
    peek,
    tray,
  };

  NotchPhase() = default;  // idle

  static NotchPhase working(QString title, QString note) {
    return NotchPhase(Kind::working, std::move(title), std::move(note));
  }
  static NotchPhase failed(QString title, QString note) {
    return NotchPhase(Kind::failed, std::move(title), std::move(note));
  }
  static NotchPhase offer(ScreenshotOffer offer) {
    return NotchPhase(Kind::offer, {}, {}, std::move(offer));
  }
  static NotchPhase idle() { return NotchPhase(Kind::idle); }
  static NotchPhase armed() { return NotchPhase(Kind::armed); }
  static NotchPhase hovering() { return NotchPhase(Kind::hovering); }
  static NotchPhase review() { return NotchPhase(Kind::review); }
  static NotchPhase rejected() { return NotchPhase(Kind::rejected); }
  static NotchPhase collecting() { return NotchPhase(Kind::collecting); }
  static NotchPhase pile() { return NotchPhase(Kind::pile); }
  static NotchPhase peek() { return NotchPhase(Kind::peek); }
  static NotchPhase tray() { return NotchPhase(Kind::tray); }

  Kind kind() const { return kind_; }
  // Title and note of working and failed; empty otherwise.
  const QString& title() const { return title_; }
  const QString& note() const { return note_; }
  // The offer of an offer phase; nothing otherwise.
  std::optional<ScreenshotOffer> screenshotOffer() const {
    if (kind_ != Kind::offer) return std::nullopt;
    return offer_;
  }

  // idle, armed, collecting.
  bool isResting() const;
  // working, failed, review, rejected.
  bool refusesDrop() const;
  // idle, armed, collecting, peek.
  bool allowsTrayShortcut() const;

  friend bool operator==(const NotchPhase&, const NotchPhase&) = default;

 private:
  explicit NotchPhase(Kind kind, QString title = {}, QString note = {},
                      ScreenshotOffer offer = ScreenshotOffer::clipboard(0))
      : kind_(kind), title_(std::move(title)), note_(std::move(note)), offer_(std::move(offer)) {}

  Kind kind_ = Kind::idle;
  QString title_;
  QString note_;
  ScreenshotOffer offer_ = ScreenshotOffer::clipboard(0);  // used by offer phases only
};

}  // namespace velquin

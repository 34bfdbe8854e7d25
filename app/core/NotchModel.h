// SPDX-License-Identifier: GPL-3.0-or-later
// The observable view state of one notch zone.
//
// GUI thread only. Each observed field has its own change signal, emitted only
// when a write changes the stored value: writing an equal phase, flag or id again
// stores nothing new and emits nothing. Two exceptions: every increment of
// `rejections` emits (it always changes the count), and every write of `review`
// emits, even of the same model; the review it replaces is released after the
// current event, once no call of its own is running. The answer callbacks are
// plain fields that no signal reports. A fresh model is idle, with no rejections, no recoil, no entry
// just produced, no drag-out, no review and no callbacks.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/NotchPhase.h"
#include "library/notch/NotchGeometry.h"
#include "library/tray/Uuid.h"

namespace velquin {

class ReviewModel;

class NotchModel : public QObject {
  Q_OBJECT

 public:
  using Phase = NotchPhase;

  // The answers of the screenshot offer card, in the card's order.
  enum class OfferChoice { redact, takeMore, dismiss };

  explicit NotchModel(const NotchGeometry& geometry, QObject* parent = nullptr);
  ~NotchModel() override;

  const Phase& phase() const { return phase_; }
  void setPhase(const Phase& phase);

  const NotchGeometry& geometry() const { return geometry_; }
  void setGeometry(const NotchGeometry& geometry);

  std::int64_t rejections() const { return rejections_; }
  void setRejections(std::int64_t rejections);
  void incrementRejections() { setRejections(rejections_ + 1); }

  bool recoil() const { return recoil_; }
  void setRecoil(bool recoil);

  const std::optional<Uuid>& spitEntry() const { return spitEntry_; }
  void setSpitEntry(const std::optional<Uuid>& entry);

  bool isDraggingOut() const { return isDraggingOut_; }
  void setDraggingOut(bool draggingOut);

  const std::shared_ptr<ReviewModel>& review() const { return review_; }
  void setReview(std::shared_ptr<ReviewModel> review);

  std::function<void(OfferChoice)> onOfferChoice;
  std::function<void(bool redact)> onPileChoice;

 signals:
  void phaseChanged();
  void geometryChanged();
  void rejectionsChanged();
  void recoilChanged();
  void spitEntryChanged();
  void isDraggingOutChanged();
  void reviewChanged();

 private:
  Phase phase_;
  NotchGeometry geometry_;
  std::int64_t rejections_ = 0;
  bool recoil_ = false;
  std::optional<Uuid> spitEntry_;
  bool isDraggingOut_ = false;
  std::shared_ptr<ReviewModel> review_;
};

}  // namespace velquin

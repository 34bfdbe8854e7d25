// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/NotchModel.h"

#include "app/core/AssignIfChanged.h"

#include <utility>

namespace velquin {
NotchModel::NotchModel(const NotchGeometry& geometry, QObject* parent)
    : QObject(parent), geometry_(geometry) {}

NotchModel::~NotchModel() = default;

void NotchModel::setPhase(const Phase& phase) {
  assignIfChanged(phase_, phase, [this] { emit phaseChanged(); });
}

void NotchModel::setGeometry(const NotchGeometry& geometry) {
  assignIfChanged(geometry_, geometry, [this] { emit geometryChanged(); });
}

void NotchModel::setRejections(std::int64_t rejections) {
  assignIfChanged(rejections_, rejections, [this] { emit rejectionsChanged(); });
}

void NotchModel::setRecoil(bool recoil) {
  assignIfChanged(recoil_, recoil, [this] { emit recoilChanged(); });
}

void NotchModel::setSpitEntry(const std::optional<Uuid>& entry) {
  assignIfChanged(spitEntry_, entry, [this] { emit spitEntryChanged(); });
}

void NotchModel::setDraggingOut(bool draggingOut) {
  assignIfChanged(isDraggingOut_, draggingOut, [this] { emit isDraggingOutChanged(); });
}

void NotchModel::setReview(std::shared_ptr<ReviewModel> review) {
  std::shared_ptr<ReviewModel> outgoing = std::exchange(review_, std::move(review));
  emit reviewChanged();
  // The outgoing review may be ending itself from one of its own callbacks: it is
  // released once that call has returned, never under its feet.
  if (outgoing) QMetaObject::invokeMethod(this, [outgoing = std::move(outgoing)] {}, Qt::QueuedConnection);
}

}  // namespace velquin

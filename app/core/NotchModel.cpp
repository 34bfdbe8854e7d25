// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/NotchModel.h"

namespace velquin {
namespace {

// Stores `value` and runs `changed` only when it differs from `field`.
template <typename T, typename Emit>
void assign(T& field, const T& value, Emit changed) {
  if (field == value) return;
  field = value;
  changed();
}

}  // namespace

NotchModel::NotchModel(const NotchGeometry& geometry, QObject* parent)
    : QObject(parent), geometry_(geometry) {}

NotchModel::~NotchModel() = default;

void NotchModel::setPhase(const Phase& phase) {
  assign(phase_, phase, [this] { emit phaseChanged(); });
}

void NotchModel::setGeometry(const NotchGeometry& geometry) {
  assign(geometry_, geometry, [this] { emit geometryChanged(); });
}

void NotchModel::setRejections(std::int64_t rejections) {
  assign(rejections_, rejections, [this] { emit rejectionsChanged(); });
}

void NotchModel::setRecoil(bool recoil) {
  assign(recoil_, recoil, [this] { emit recoilChanged(); });
}

void NotchModel::setSpitEntry(const std::optional<Uuid>& entry) {
  assign(spitEntry_, entry, [this] { emit spitEntryChanged(); });
}

void NotchModel::setDraggingOut(bool draggingOut) {
  assign(isDraggingOut_, draggingOut, [this] { emit isDraggingOutChanged(); });
}

void NotchModel::setReview(std::shared_ptr<ReviewModel> review) {
  review_ = std::move(review);
  emit reviewChanged();
}

}  // namespace velquin

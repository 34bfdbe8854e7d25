// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/NotchLook.h"

namespace velquin {
namespace {

constexpr double grownFlare = 14;
constexpr double grownRadius = 26;
constexpr double reviewRadius = 30;
constexpr double grownShadow = 0.35;

QSizeF sizeOf(const ScreenSize& size) { return {size.width, size.height}; }

// Resting look: a hardware notch gets flares of 6 and a bottom radius of 10. Any other zone gets
// no flares and a radius of half the zone's height, which rounds its ends fully; for example,
// height 32 gives radius 16. Shadow stays 0.
NotchLook resting(const NotchGeometry& geometry, const QSizeF& base) {
  const bool hardware = geometry.kind() == NotchGeometry::Kind::hardware;
  return {hardware ? 6.0 : 0.0, hardware ? 10.0 : geometry.zone().height / 2, base, 0};
}

NotchLook grown(const QSizeF& base, double radius = grownRadius) {
  return {grownFlare, radius, base, grownShadow};
}

}  // namespace

// The phase chooses the base size from the geometry. Idle and armed keep the zone's own size,
// while collecting and peek widen to the ears' size with the same resting radii. Every grown phase
// takes its size from the matching geometry measure.
NotchLook NotchLook::of(NotchPhase::Kind phase, const NotchGeometry& geometry) {
  using Kind = NotchPhase::Kind;
  const QSizeF zone(geometry.zone().width, geometry.zone().height);
  switch (phase) {
    case Kind::idle:
    case Kind::armed:
      return resting(geometry, zone);
    case Kind::collecting:
    case Kind::peek:
      return resting(geometry, sizeOf(geometry.earsSize()));
    case Kind::review:
      return grown(sizeOf(geometry.reviewSize()), reviewRadius);
    case Kind::tray:
      return grown(sizeOf(geometry.traySize()));
    case Kind::hovering:
    case Kind::rejected:
    case Kind::pile:
    case Kind::working:
    case Kind::failed:
    case Kind::offer:
      return grown(sizeOf(geometry.expandedSize()));
  }
  // Reached only for a value that none of the cases names; it falls back to the idle look on the
  // zone.
  return resting(geometry, zone);
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/Shortcut.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstdlib>

#include "GlobalShortcuts/KeyEvent.h"
#include "GlobalShortcuts/ModifierConversions.h"

namespace GlobalShortcuts {
namespace {

constexpr QLatin1StringView keyCodeMember("carbonKeyCode");
constexpr QLatin1StringView modifiersMember("carbonModifiers");

// The member's value when it is an integral number that fits 64 bits.
std::optional<std::int64_t> integerMember(const QJsonObject& object, QLatin1StringView name) {
  const QJsonValue value = object.value(name);
  if (!value.isDouble()) return std::nullopt;
  // toInteger answers its fallback for a fraction or an out-of-range number; a
  // value that gives the same answer for two fallbacks is a real integer.
  const qint64 answer = value.toInteger(0);
  if (answer != value.toInteger(1)) return std::nullopt;
  return answer;
}

}  // namespace

Shortcut::Shortcut(std::int64_t carbonKeyCode, std::int64_t carbonModifiers)
    : carbonKeyCode(carbonKeyCode),
      carbonModifiers(carbonModifierMask(cocoaModifierFlags(carbonModifiers))) {}

Shortcut::Shortcut(Key key, CocoaFlags modifiers)
    : carbonKeyCode(key.rawValue), carbonModifiers(carbonModifierMask(modifiers)) {}

Shortcut Shortcut::decoded(std::int64_t carbonKeyCode, std::int64_t carbonModifiers) {
  return Shortcut(Raw{}, carbonKeyCode, carbonModifiers);
}

QString Shortcut::encoded() const {
  const QJsonObject object{{keyCodeMember, qint64{carbonKeyCode}},
                           {modifiersMember, qint64{carbonModifiers}}};
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<Shortcut> Shortcut::decode(const QString& text) {
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
  if (!document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  const auto keyCode = integerMember(object, keyCodeMember);
  const auto modifiers = integerMember(object, modifiersMember);
  if (!keyCode || !modifiers) return std::nullopt;
  return decoded(*keyCode, *modifiers);
}

std::optional<Shortcut> Shortcut::fromEvent(const KeyEvent& event) {
  if (event.type == KeyEvent::Type::other) return std::nullopt;
  const CocoaFlags flags = event.modifierFlags & ~CocoaFlags::function;
  return Shortcut(Raw{}, event.keyCode, carbonModifierMask(flags));
}

CocoaFlags Shortcut::cocoaModifiers() const { return cocoaModifierFlags(carbonModifiers); }

bool Shortcut::isBlockedBySandbox(int osMajorVersion, int osMinorVersion,
                                  bool sandboxed) const {
  constexpr CocoaFlags relevant{0x9D0000};  // Caps Lock, Control, Option, Command, Function
  return osMajorVersion == 15 && (osMinorVersion == 0 || osMinorVersion == 1) &&
         sandboxed && (cocoaModifiers() & relevant) == CocoaFlags::option;
}

bool Shortcut::isBlockedBySandbox() const {
  // Only macOS 15.0 and 15.1 refuse such shortcuts; this system reports no macOS
  // version, which the predicate never matches.
  return isBlockedBySandbox(0, 0, isSandboxed());
}

bool isSandboxed() {
  static const bool sandboxed = std::getenv("APP_SANDBOX_CONTAINER_ID") != nullptr;
  return sandboxed;
}

}  // namespace GlobalShortcuts

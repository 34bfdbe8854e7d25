// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/MotionPreference.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QVariant>

namespace velquin {
namespace {

const QString portalService = "org.freedesktop.portal.Desktop";
const QString portalPath = "/org/freedesktop/portal/desktop";
const QString settingsInterface = "org.freedesktop.portal.Settings";
const QString gnomeGroup = "org.gnome.desktop.interface";
const QString gnomeKey = "enable-animations";
// The portal's name for kdeglobals' [KDE] group; on a change the file is read again rather than
// the value carried by the signal.
const QString kdeGroup = "org.kde.kdeglobals.KDE";
const QString kdeKey = "AnimationDurationFactor";
// Bounds the wait for the asynchronous Read; on expiry the reply is an error and is ignored.
constexpr int portalTimeoutMs = 200;
// A kdeglobals larger than 1 MiB is not read at all and counts as no reduction.
constexpr qint64 maxKdeGlobalsSize = 1024 * 1024;

// Any other value, unset or "true" included, gives no answer and leaves the lower sources
// deciding.
std::optional<bool> environmentChoice() {
  const QByteArray value = qgetenv("VELQUIN_REDUCE_MOTION");
  if (value == "1") {
    return true;
  }
  if (value == "0") {
    return false;
  }
  return std::nullopt;
}

// The portal wraps the setting's value in one or more variants.
QVariant unwrapped(QVariant value) {
  while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}

std::optional<bool> reduceFromAnimationsEnabled(const QVariant& wrapped) {
  const QVariant value = unwrapped(wrapped);
  // A value of another type leaves the portal's earlier answer in place.
  if (value.metaType() != QMetaType::fromType<bool>()) {
    return std::nullopt;
  }
  // Inverted: enable-animations false means reduce motion.
  return !value.toBool();
}

QString configFolder() {
  const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (configured.startsWith('/')) {
    return configured;
  }
  return QDir::homePath() + "/.config";
}

// True when the [KDE] group of a kdeglobals text sets AnimationDurationFactor to 0.
bool kdeAnimationsOff(const QByteArray& text) {
  bool inKdeGroup = false;
  for (const QByteArray& rawLine : text.split('\n')) {
    const QByteArray line = rawLine.trimmed();
    if (line.startsWith('[')) {
      inKdeGroup = line == "[KDE]";
      continue;
    }
    if (!inKdeGroup) {
      continue;
    }
    const qsizetype equals = line.indexOf('=');
    // Only the first AnimationDurationFactor in [KDE] is looked at: "0" or "0.0" give true, while
    // "0.5" or an unparsable value give false without reading further.
    if (equals < 0 || line.left(equals).trimmed() != kdeKey.toLatin1()) {
      continue;
    }
    bool parsed = false;
    const double factor = line.mid(equals + 1).trimmed().toDouble(&parsed);
    return parsed && factor == 0.0;
  }
  return false;
}

}  // namespace

void SettableMotionPreference::setReduceMotion(bool reduceMotion) {
  // No signal is emitted when the value does not change.
  if (reduceMotion == reduceMotion_) {
    return;
  }
  reduceMotion_ = reduceMotion;
  emit reduceMotionChanged(reduceMotion_);
}

DesktopMotionPreference::DesktopMotionPreference(QObject* parent)
    : MotionPreference(parent), environment_(environmentChoice()) {
  // Reading the file and deciding before any D-Bus traffic gives reduceMotion() an answer at once;
  // update() emits only if that answer differs from the initial false.
  readKdeGlobals();
  update();
  // The environment variable always wins, so no portal subscription or query is made.
  if (environment_) {
    return;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    return;
  }
  // Subscribing before the first Read means a change made while that Read is pending triggers
  // another Read.
  bus.connect(portalService, portalPath, settingsInterface, "SettingChanged", this,
              SLOT(onSettingChanged(QDBusMessage)));
  askPortal();
}

void DesktopMotionPreference::askPortal() {
  QDBusMessage call =
      QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, "Read");
  call << gnomeGroup << gnomeKey;
  const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, portalTimeoutMs);
  auto* watcher = new QDBusPendingCallWatcher(pending, this);
  // The watcher is a child of this object and the connection uses it as context, so the lambda
  // cannot run after this object is gone.
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
    watcher->deleteLater();
    const QDBusMessage reply = watcher->reply();
    // Errors, time-outs and empty replies leave portal_ unchanged.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
      return;
    }
    if (const std::optional<bool> reduce = reduceFromAnimationsEnabled(reply.arguments().first())) {
      portal_ = reduce;
      update();
    }
  });
}

void DesktopMotionPreference::readKdeGlobals() {
  QFile file(configFolder() + "/kdeglobals");
  // A missing file has size 0, then fails to open and counts as false.
  kdeReduces_ = file.size() <= maxKdeGlobalsSize && file.open(QIODevice::ReadOnly) &&
                kdeAnimationsOff(file.read(maxKdeGlobalsSize));
}

void DesktopMotionPreference::onSettingChanged(const QDBusMessage& change) {
  const QList<QVariant> arguments = change.arguments();
  // Only group and key are used; for the GNOME key the portal is asked again instead of trusting
  // the value in the signal.
  if (arguments.size() < 2) {
    return;
  }
  const QString group = arguments[0].toString();
  const QString key = arguments[1].toString();
  if (group == gnomeGroup && key == gnomeKey) {
    askPortal();
  } else if (group == kdeGroup && key == kdeKey) {
    readKdeGlobals();
    update();
  }
}

void DesktopMotionPreference::update() {
  // Precedence is environment, then portal, then kdeglobals: with no variable, a portal answer of
  // false wins over "AnimationDurationFactor=0".
  const bool reduce = environment_.value_or(portal_.value_or(kdeReduces_));
  if (reduce == current_) {
    return;
  }
  current_ = reduce;
  emit reduceMotionChanged(current_);
}

}  // namespace velquin

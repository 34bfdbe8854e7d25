// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the user asked the desktop for less motion.
//
// reduceMotion() answers at once and never blocks; reduceMotionChanged is emitted
// only when the answer changes. Callers read it when a motion starts.
// SettableMotionPreference is the double for tests.
//
// DesktopMotionPreference, the first source that answers wins:
//   1. VELQUIN_REDUCE_MOTION set to "1" (reduce) or "0" (do not), read at
//      construction;
//   2. the desktop settings portal's "enable-animations" of
//      "org.gnome.desktop.interface" (false means reduce), asked asynchronously at
//      construction with a 200 ms time-out and again whenever the portal reports
//      that setting changed;
//   3. "AnimationDurationFactor=0" in the [KDE] group of kdeglobals in the user's
//      configuration folder, read at construction and whenever the portal reports
//      ("org.kde.kdeglobals.KDE", "AnimationDurationFactor") changed;
//   4. false.
// Until the portal has answered, 3 and 4 decide; a portal that never answers
// leaves them deciding.
#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <optional>

namespace velquin {

class MotionPreference : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  virtual bool reduceMotion() const = 0;

 signals:
  void reduceMotionChanged(bool reduceMotion);
};

class SettableMotionPreference final : public MotionPreference {
  Q_OBJECT

 public:
  explicit SettableMotionPreference(bool reduceMotion = false, QObject* parent = nullptr)
      : MotionPreference(parent), reduceMotion_(reduceMotion) {}

  bool reduceMotion() const override { return reduceMotion_; }
  void setReduceMotion(bool reduceMotion);

 private:
  bool reduceMotion_;
};

class DesktopMotionPreference final : public MotionPreference {
  Q_OBJECT

 public:
  explicit DesktopMotionPreference(QObject* parent = nullptr);

  bool reduceMotion() const override { return current_; }

 private slots:
  void onSettingChanged(const QDBusMessage& change);

 private:
  void askPortal();
  void readKdeGlobals();
  void update();

  std::optional<bool> environment_;
  std::optional<bool> portal_;  // reduce motion, as the portal last answered
  bool kdeReduces_ = false;
  bool current_ = false;
};

}  // namespace velquin

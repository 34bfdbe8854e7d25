// SPDX-License-Identifier: GPL-3.0-or-later
// What the Detection settings tab shows and does, without widgets.
//
// terms() is AppSettings::customTerms as stored. canAddTerm is true when the
// typed term normalises to a term (CustomTermList::normalized) that the list
// does not already hold (CustomTermList::contains: case, accents and spacing
// blind). addTerm does nothing otherwise and keeps the text; else it stores
// CustomTermList::adding (sorted in `locale`, empty meaning the user's) and
// clears the text. removeTerm removes exactly that stored text. changed() is
// emitted whenever the text, the list or detectNames may differ.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <string>

namespace velquin {

class AppSettings;

class DetectionSettingsModel : public QObject {
  Q_OBJECT

 public:
  explicit DetectionSettingsModel(AppSettings& settings, std::string locale = {},
                                  QObject* parent = nullptr);

  AppSettings& settings() { return settings_; }

  const QString& newTerm() const { return newTerm_; }
  void setNewTerm(const QString& text);

  bool canAddTerm() const;
  void addTerm();
  void removeTerm(const QString& term);

  const QStringList& terms() const;

 signals:
  void changed();

 private:
  AppSettings& settings_;
  std::string locale_;
  QString newTerm_;
};

}  // namespace velquin

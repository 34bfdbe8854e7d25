// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/DetectionSettingsModel.h"

#include <vector>

#include "app/core/AppSettings.h"
#include "library/detection/CustomTermList.h"

namespace velquin {
namespace {

// Copies the list into the form CustomTermList works on, reserving the size first.
std::vector<std::u16string> toTerms(const QStringList& list) {
  std::vector<std::u16string> terms;
  terms.reserve(std::size_t(list.size()));
  for (const QString& term : list) terms.push_back(term.toStdU16String());
  return terms;
}

}  // namespace

DetectionSettingsModel::DetectionSettingsModel(AppSettings& settings, std::string locale, QObject* parent)
    : QObject(parent), settings_(settings), locale_(std::move(locale)) {
  // Changes made through AppSettings from anywhere reach the view through the same changed()
  // signal.
  connect(&settings_, &AppSettings::customTermsChanged, this, &DetectionSettingsModel::changed);
  connect(&settings_, &AppSettings::detectNamesChanged, this, &DetectionSettingsModel::changed);
}

void DetectionSettingsModel::setNewTerm(const QString& text) {
  // Skipping an unchanged text avoids a needless changed() and refresh.
  if (text == newTerm_) return;
  newTerm_ = text;
  emit changed();
}

bool DetectionSettingsModel::canAddTerm() const {
  // Adding requires both a term that normalises to something and no match in the stored list.
  const std::optional<std::u16string> term = CustomTermList::normalized(newTerm_.toStdU16String());
  return term && !CustomTermList::contains(*term, toTerms(settings_.customTerms()));
}

void DetectionSettingsModel::addTerm() {
  // The guard also leaves the typed text in place when nothing can be added.
  if (!canAddTerm()) return;
  QStringList terms;
  for (const std::u16string& term :
       CustomTermList::adding(newTerm_.toStdU16String(), toTerms(settings_.customTerms()), locale_)) {
    terms << QString::fromStdU16String(term);
  }
  // The whole stored list is replaced by the result of adding; clearing the text afterwards emits
  // changed().
  settings_.setCustomTerms(terms);
  setNewTerm(QString());
}

// Matches exactly the stored text, which is what each row passes back.
void DetectionSettingsModel::removeTerm(const QString& term) { settings_.removeCustomTerm(term); }

const QStringList& DetectionSettingsModel::terms() const { return settings_.customTerms(); }

}  // namespace velquin

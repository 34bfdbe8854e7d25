// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/DetectionSettingsModel.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "support/SettingsHarness.h"

namespace velquin {
namespace {

// Leading and trailing spaces are trimmed and inner runs of spaces collapse to one. The result is
// what the model lists and what is written under customTerms. The input field is emptied only
// after a successful add.
TEST(DetectionSettingsModel, ATermIsStoredNormalisedAndTheFieldClears) {
  test::SettingsHarness harness;
  DetectionSettingsModel& model = harness.detection();
  model.setNewTerm(QStringLiteral("  Acme   Spa "));
  ASSERT_TRUE(model.canAddTerm());
  model.addTerm();
  EXPECT_EQ(model.terms(), QStringList{QStringLiteral("Acme Spa")});
  EXPECT_EQ(harness.store().object(QStringLiteral("customTerms")).toArray(),
            QJsonArray{QStringLiteral("Acme Spa")});
  EXPECT_TRUE(model.newTerm().isEmpty());
}

// Rejected input includes empty, a single character and spaces only. It also includes variants of
// the stored term that differ only in case, accent, inner spacing or padding. addTerm must then
// leave both the typed text and the list untouched.
TEST(DetectionSettingsModel, ShortBlankAndDuplicateTermsCannotBeAddedAndStayTyped) {
  test::SettingsHarness harness;
  DetectionSettingsModel& model = harness.detection();
  harness.settings().setCustomTerms({QStringLiteral("Acme Spa")});
  for (const char* typed : {"", "a", "   ", " b  ", "ACME SPA", "Acmé Spa", "acme   spa", "  Acme Spa"}) {
    model.setNewTerm(QString::fromUtf8(typed));
    EXPECT_FALSE(model.canAddTerm()) << typed;
    model.addTerm();
    EXPECT_EQ(model.newTerm(), QString::fromUtf8(typed));
    EXPECT_EQ(model.terms(), QStringList{QStringLiteral("Acme Spa")}) << typed;
  }
}

// Terms are ordered without regard to case, and embedded numbers compare by value, so "Client 2"
// precedes "Client 10".
TEST(DetectionSettingsModel, TermsSortWithNumbersByValue) {
  test::SettingsHarness harness;
  DetectionSettingsModel& model = harness.detection();
  for (const char* term : {"Client 10", "beta", "Client 2", "Alpha"}) {
    model.setNewTerm(QString::fromUtf8(term));
    model.addTerm();
  }
  EXPECT_EQ(model.terms(), (QStringList{"Alpha", "beta", "Client 2", "Client 10"}));
}

// Removal matches the exact spelling: "acme" removes nothing, yet the settings and the model each
// still notify once. "Acme" then removes only that term and rewrites the stored array.
TEST(DetectionSettingsModel, RemovingATermRemovesExactlyItAndAlwaysNotifies) {
  test::SettingsHarness harness;
  DetectionSettingsModel& model = harness.detection();
  harness.settings().setCustomTerms({QStringLiteral("Acme"), QStringLiteral("Zeta")});
  QSignalSpy stored(&harness.settings(), &AppSettings::customTermsChanged);
  QSignalSpy changes(&model, &DetectionSettingsModel::changed);
  model.removeTerm(QStringLiteral("acme"));
  EXPECT_EQ(model.terms(), (QStringList{"Acme", "Zeta"}));
  EXPECT_EQ(stored.count(), 1);
  EXPECT_EQ(changes.count(), 1);
  model.removeTerm(QStringLiteral("Acme"));
  EXPECT_EQ(model.terms(), QStringList{"Zeta"});
  EXPECT_EQ(harness.store().object(QStringLiteral("customTerms")).toArray(), QJsonArray{"Zeta"});
  EXPECT_EQ(stored.count(), 2);
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// An UpdatePrompt that records what it was asked and answers a set choice.
#pragma once

#include <QStringList>

#include "app/updates/UpdatePrompt.h"

namespace velquin::test {

class RecordingPrompt final : public UpdatePrompt {
 public:
  struct Offer {
    QString version;
    bool canInstall;
    bool hasDownloadPage;
  };

  void showChecking() override { ++checkingShown; }
  Choice offerUpdate(const QString& version, bool canInstall, bool hasDownloadPage) override {
    offers.push_back({version, canInstall, hasDownloadPage});
    return answer;
  }
  void showMessage(const QString& text) override { messages << text; }
  void showProblem(const QString& text) override { problems << text; }

  Choice answer = Choice::later;
  int checkingShown = 0;
  std::vector<Offer> offers;
  QStringList messages;
  QStringList problems;
};

}  // namespace velquin::test

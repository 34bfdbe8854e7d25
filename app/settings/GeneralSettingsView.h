// SPDX-License-Identifier: GPL-3.0-or-later
// The General settings tab: 500 pixels wide, as tall as its five sections.
//
// Every control writes at once through the GeneralSettingsModel and every
// control shows what the model reports afterwards, so a refused change (a
// cancelled folder chooser, a failed login item) snaps back. The login item's
// status is read again each time the tab is shown. In a build without an update
// feed the two automatic-update boxes show unticked and disabled, with the line
// that says where updates come from instead under them. GUI thread only.
#pragma once

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace GlobalShortcuts {
class Recorder;
}

namespace velquin {

class GeneralSettingsModel;
class MiddleElidedLabel;

class GeneralSettingsView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int fixedWidth = 500;

  explicit GeneralSettingsView(GeneralSettingsModel& model, QWidget* parent = nullptr);

  GeneralSettingsModel& model() { return model_; }

  QCheckBox& launchAtLogin() { return *launchAtLogin_; }
  QWidget& approvalRow() { return *approvalRow_; }
  QLabel& loginError() { return *loginError_; }
  QRadioButton& nextToOriginal() { return *nextToOriginal_; }
  QRadioButton& inAFolder() { return *inAFolder_; }
  QWidget& folderRow() { return *folderRow_; }
  QLabel& folderIcon() { return *folderIcon_; }
  MiddleElidedLabel& folderPath() { return *folderPath_; }
  QPushButton& chooseButton() { return *choose_; }
  QLabel& folderMissing() { return *folderMissing_; }
  QComboBox& retention() { return *retention_; }
  GlobalShortcuts::Recorder& recorder() { return *recorder_; }
  QCheckBox& offerScreenshots() { return *offerScreenshots_; }
  QCheckBox& checkAutomatically() { return *checkAutomatically_; }
  QCheckBox& downloadAutomatically() { return *downloadAutomatically_; }
  QLabel& noFeedLine() { return *noFeedLine_; }
  QLabel& versionLine() { return *versionLine_; }
  QLabel& lastChecked() { return *lastChecked_; }
  QPushButton& checkNow() { return *checkNow_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  void setRowVisible(QWidget* field, bool visible);

  GeneralSettingsModel& model_;
  QCheckBox* launchAtLogin_;
  QWidget* approvalRow_;
  QLabel* loginError_;
  QButtonGroup* saveLocation_;
  QRadioButton* nextToOriginal_;
  QRadioButton* inAFolder_;
  QWidget* folderRow_;
  QLabel* folderIcon_;
  MiddleElidedLabel* folderPath_;
  QPushButton* choose_;
  QLabel* folderMissing_;
  QComboBox* retention_;
  GlobalShortcuts::Recorder* recorder_;
  QCheckBox* offerScreenshots_;
  QCheckBox* checkAutomatically_;
  QCheckBox* downloadAutomatically_;
  QLabel* noFeedLine_;
  QLabel* versionLine_;
  QLabel* lastChecked_;
  QPushButton* checkNow_;
};

}  // namespace velquin

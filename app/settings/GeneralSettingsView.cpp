// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/GeneralSettingsView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

#include "GlobalShortcuts/Recorder.h"
#include "app/core/AppSettings.h"
#include "app/core/ShortcutNames.h"
#include "app/settings/GeneralSettingsModel.h"
#include "app/settings/MiddleElidedLabel.h"
#include "app/settings/SettingsSection.h"
#include "app/settings/SettingsTexts.h"
#include "app/updates/UpdateController.h"
#include "app/updates/UpdateTexts.h"
#include "library/tray/TrayRetention.h"

namespace velquin {
namespace {

// Returns the label for each of the three retentions; a value outside them falls out of the switch
// and gets an empty string.
QString retentionText(TrayRetention retention) {
  switch (retention) {
    case TrayRetention::oneHour: return SettingsTexts::oneHour;
    case TrayRetention::oneDay: return SettingsTexts::twentyFourHours;
    case TrayRetention::oneWeek: return SettingsTexts::sevenDays;
  }
  return {};
}

// Uses the platform's icon for the path, and the bundled folder icon only when the provider
// returns a null icon.
QIcon folderIconFor(const QString& path) {
  const QIcon icon = QFileIconProvider().icon(QFileInfo(path));
  return icon.isNull() ? QIcon(QStringLiteral(":/icons/folder.svg")) : icon;
}

}  // namespace

// Builds the five sections top to bottom, then wires each control to write through the model, then
// calls refresh() once so every control starts out showing the model's state.
GeneralSettingsView::GeneralSettingsView(GeneralSettingsModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  setFixedWidth(fixedWidth);
  auto* column = new QVBoxLayout(this);

  const SettingsSection login = addSettingsSection(*column);
  launchAtLogin_ = new QCheckBox(SettingsTexts::launchAtLogin);
  login.form->addRow(launchAtLogin_);
  // The approval controls sit in one widget so setRowVisible() can show or hide them as a single
  // form row.
  approvalRow_ = new QWidget;
  auto* approval = new QHBoxLayout(approvalRow_);
  approval->setContentsMargins(0, 0, 0, 0);
  approval->addWidget(secondaryLabel(SettingsTexts::allowAtLogin), 1);
  auto* openLoginItems = new QPushButton(SettingsTexts::openLoginItems);
  approval->addWidget(openLoginItems);
  login.form->addRow(approvalRow_);
  loginError_ = orangeLabel();
  login.form->addRow(loginError_);

  const SettingsSection save = addSettingsSection(*column, {}, SettingsTexts::saveFooter);
  auto* radios = new QWidget;
  auto* radioColumn = new QVBoxLayout(radios);
  radioColumn->setContentsMargins(0, 0, 0, 0);
  nextToOriginal_ = new QRadioButton(SettingsTexts::nextToOriginal);
  inAFolder_ = new QRadioButton(SettingsTexts::inAFolder);
  radioColumn->addWidget(nextToOriginal_);
  radioColumn->addWidget(inAFolder_);
  // These ids are what idClicked reports, and the handler below treats id 1 as "in a folder", so
  // the two must stay in step.
  saveLocation_ = new QButtonGroup(this);
  saveLocation_->addButton(nextToOriginal_, 0);
  saveLocation_->addButton(inAFolder_, 1);
  save.form->addRow(plainLabel(SettingsTexts::saveRedactedCopies, false), radios);
  folderRow_ = new QWidget;
  auto* folder = new QHBoxLayout(folderRow_);
  folder->setContentsMargins(0, 0, 0, 0);
  folder->setSpacing(8);
  folderIcon_ = new QLabel;
  // Matches the 16×16 pixmap that refresh() asks for.
  folderIcon_->setFixedSize(16, 16);
  folderPath_ = new MiddleElidedLabel;
  choose_ = new QPushButton(SettingsTexts::choose);
  folder->addWidget(folderIcon_, 0, Qt::AlignVCenter);
  folder->addWidget(folderPath_, 1, Qt::AlignVCenter);
  folder->addWidget(choose_, 0, Qt::AlignVCenter);
  save.form->addRow(plainLabel(SettingsTexts::folder, false), folderRow_);
  // The text is set only here; refresh() just shows or hides the row.
  folderMissing_ = orangeLabel();
  folderMissing_->setText(SettingsTexts::folderMissing);
  save.form->addRow(folderMissing_);

  const SettingsSection tray = addSettingsSection(*column, {}, SettingsTexts::trayFooter);
  retention_ = new QComboBox;
  // Each item carries its retention's raw value as a qint64; refresh() looks the item up with
  // findData() using that same type and the handler converts it back, so all three places must use
  // qint64.
  for (const TrayRetention retention : allTrayRetentions()) {
    retention_->addItem(retentionText(retention), QVariant::fromValue(qint64(rawValue(retention))));
  }
  tray.form->addRow(plainLabel(SettingsTexts::keepCopiesFor, false), retention_);
  recorder_ = GlobalShortcuts::addRecorderRow(*tray.form, SettingsTexts::openTheTray,
                                              ShortcutNames::openTray());

  const SettingsSection screenshots = addSettingsSection(*column, {}, SettingsTexts::screenshotsFooter);
  offerScreenshots_ = new QCheckBox(SettingsTexts::offerScreenshots);
  screenshots.form->addRow(offerScreenshots_);

  const SettingsSection updates =
      addSettingsSection(*column, SettingsTexts::updates, SettingsTexts::updatesFooter);
  checkAutomatically_ = new QCheckBox(SettingsTexts::checkAutomatically);
  downloadAutomatically_ = new QCheckBox(SettingsTexts::downloadAutomatically);
  updates.form->addRow(checkAutomatically_);
  updates.form->addRow(downloadAutomatically_);
  noFeedLine_ = secondaryLabel(UpdateTexts::noFeed());
  updates.form->addRow(noFeedLine_);
  auto* versionRow = new QWidget;
  auto* versionLayout = new QHBoxLayout(versionRow);
  versionLayout->setContentsMargins(0, 0, 0, 0);
  auto* versionTexts = new QVBoxLayout;
  versionLine_ = plainLabel({}, false);
  lastChecked_ = secondaryLabel({});
  versionTexts->addWidget(versionLine_);
  versionTexts->addWidget(lastChecked_);
  versionLayout->addLayout(versionTexts, 1);
  checkNow_ = new QPushButton(SettingsTexts::checkNow);
  versionLayout->addWidget(checkNow_, 0, Qt::AlignVCenter);
  updates.form->addRow(versionRow);
  // The stretch keeps the sections packed at the top when the page is taller than its content.
  column->addStretch();

  // Uses clicked rather than toggled, so the setChecked() calls in refresh() never call back into
  // the model; a refused toggle is undone by the next refresh.
  connect(launchAtLogin_, &QCheckBox::clicked, this,
          [this](bool on) { model_.toggleLaunchAtLogin(on); });
  // Opens the folder that holds the login item's entry file, read from LoginItemService::shared().
  connect(openLoginItems, &QPushButton::clicked, this, [this] {
    const QString folder = QFileInfo(LoginItemService::shared().entryPath()).absolutePath();
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
  });
  connect(saveLocation_, &QButtonGroup::idClicked, this,
          [this](int id) { model_.setSaveLocation(id == 1); });
  connect(choose_, &QPushButton::clicked, this, [this] { model_.chooseFolder(); });
  // activated fires only for the user's choice, not for setCurrentIndex() in refresh(); a raw
  // value that maps to no retention stores nothing.
  connect(retention_, &QComboBox::activated, this, [this](int index) {
    const auto retention = trayRetentionFromRawValue(retention_->itemData(index).toLongLong());
    if (retention) model_.settings().setTrayRetention(*retention);
  });
  connect(offerScreenshots_, &QCheckBox::clicked, this,
          [this](bool on) { model_.settings().setOfferScreenshots(on); });
  connect(checkAutomatically_, &QCheckBox::clicked, this,
          [this](bool on) { model_.updates().setAutomaticallyChecks(on); });
  connect(downloadAutomatically_, &QCheckBox::clicked, this,
          [this](bool on) { model_.updates().setAutomaticallyDownloads(on); });
  connect(checkNow_, &QPushButton::clicked, this, [this] { model_.updates().checkForUpdates(); });
  // Every model change redraws the whole tab from the model.
  connect(&model_, &GeneralSettingsModel::changed, this, &GeneralSettingsView::refresh);
  refresh();
}

// Reads the login item's status again on each show, since it can change outside the app while the
// tab is hidden.
void GeneralSettingsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  model_.reloadLoginStatus();
}

// Hides the field together with its form row, which only works when the field's parent widget is
// laid out by a QFormLayout; otherwise nothing happens.
void GeneralSettingsView::setRowVisible(QWidget* field, bool visible) {
  auto* form = qobject_cast<QFormLayout*>(field->parentWidget()->layout());
  if (form) form->setRowVisible(field, visible);
}

// Copies the current state of the model, the settings and the update controller into every
// control.
void GeneralSettingsView::refresh() {
  AppSettings& settings = model_.settings();
  UpdateController& updates = model_.updates();

  launchAtLogin_->setChecked(model_.isLaunchAtLoginOn());
  // The box stays ticked while approval is needed, because isLaunchAtLoginOn() counts
  // requiresApproval as on.
  setRowVisible(approvalRow_, model_.loginStatus() == LoginItemStatus::requiresApproval);
  loginError_->setText(model_.loginError().value_or(QString()));
  setRowVisible(loginError_, model_.loginError().has_value());

  {
    // Blocks the group's signals while the radio is set from the model.
    const QSignalBlocker blocker(saveLocation_);
    (model_.saveLocation() ? inAFolder_ : nextToOriginal_)->setChecked(true);
  }
  // With a folder set but "Next to the original" chosen, the row shows but is greyed out.
  setRowVisible(folderRow_, model_.showsFolderRow());
  folderRow_->setEnabled(model_.folderRowEnabled());
  // Without a folder, only the Choose button is left in the row.
  const auto& folder = settings.outputFolder();
  folderIcon_->setVisible(folder.has_value());
  folderPath_->setVisible(folder.has_value());
  if (folder) {
    // decodeName reads the path's local 8-bit bytes, the inverse of the encodeName used by the
    // folder dialog.
    const QString path = QFile::decodeName(folder->c_str());
    folderIcon_->setPixmap(folderIconFor(path).pixmap(16, 16));
    // setFullText() sets the tooltip to the abbreviated text, so the full-path tooltip on the next
    // line must come after it.
    folderPath_->setFullText(model_.abbreviatedPath(*folder));
    folderPath_->setToolTip(path.toHtmlEscaped());
  }
  setRowVisible(folderMissing_, settings.outputFolderMissing());

  // If no item holds that raw value, findData() returns -1 and the combo shows no selection.
  retention_->setCurrentIndex(retention_->findData(QVariant::fromValue(qint64(rawValue(settings.trayRetention())))));
  offerScreenshots_->setChecked(settings.offerScreenshots());

  // Without a feed both boxes show unticked and disabled. With a feed but automatic checks off,
  // the download box keeps its stored tick but is disabled.
  const bool feed = updates.hasFeed();
  checkAutomatically_->setChecked(feed && updates.automaticallyChecks());
  checkAutomatically_->setEnabled(feed);
  downloadAutomatically_->setChecked(feed && updates.automaticallyDownloads());
  downloadAutomatically_->setEnabled(feed && updates.automaticallyChecks());
  setRowVisible(noFeedLine_, !feed);
  // For example "Velquin 1.4 (87)".
  versionLine_->setText(SettingsTexts::versionLine(model_.versionString()));
  const std::optional<QString> lastChecked = model_.lastCheckedText();
  lastChecked_->setText(lastChecked.value_or(QString()));
  // Uses setVisible rather than setRowVisible() because this label sits in the version row's own
  // layout, not directly in the form.
  lastChecked_->setVisible(lastChecked.has_value());
  checkNow_->setEnabled(updates.canCheckForUpdates());
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/welcome/WelcomeWindowController.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>

#include "app/platform/DesktopServices.h"
#include "app/linux/NotificationPermissionProbe.h"
#include "app/settings/BringWindowToFront.h"
#include "app/welcome/Sample.h"
#include "app/welcome/WelcomeTexts.h"
#include "app/welcome/WelcomeView.h"

namespace velquin {

// The model is parented to the controller; window_ has no parent, so the destructor deletes it,
// and with it the view the layout hands to it.
WelcomeWindowController::WelcomeWindowController(WelcomeModel::Services services, QObject* parent)
    : QObject(parent), model_(new WelcomeModel(std::move(services), this)), window_(new QWidget) {
  // CustomizeWindowHint with only the title and close hints leaves no minimize or maximize
  // buttons.
  window_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
  window_->setWindowTitle(WelcomeTexts::windowTitle);
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  // SetFixedSize sizes the window to the view's size hint and blocks resizing.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  view_ = new WelcomeView(*model_);
  layout->addWidget(view_);
  connect(view_, &WelcomeView::done, window_, &QWidget::close);
  // Both keys click "Done", which emits the view's done and so closes the window.
  for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* shortcut = new QShortcut(QKeySequence(key), window_);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, &view_->doneButton(), &QPushButton::click);
  }
  window_->installEventFilter(this);
}

// Needed because window_ has no QObject parent.
WelcomeWindowController::~WelcomeWindowController() { delete window_; }

WelcomeWindowController& WelcomeWindowController::shared() {
  // Built on the first call only and never deleted; folderAccess is static so the reference handed
  // to the model outlives this lambda.
  static WelcomeWindowController* const controller = [] {
    static FolderAccess folderAccess(SettingsStore::shared(), *QThreadPool::globalInstance());
    LoginItemService& loginItem = LoginItemService::shared();
    return new WelcomeWindowController(WelcomeModel::Services{
        NotificationPermissionProbe(),
        loginItem,
        AppSettings::shared(),
        SettingsStore::shared(),
        folderAccess,
        desktopServices().scheduler,
        [](const QUrl& url) { QDesktopServices::openUrl(url); },
        [&loginItem] {
          // Opens the folder that holds the login entry, not the entry itself.
          QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(loginItem.entryPath()).absolutePath()));
        },
        [] {
          prepareSample(bundledSamplePath(), AppSettings::shared().outputFolder(), desktopServices().revealer);
        },
    });
  }();
  return *controller;
}

bool WelcomeWindowController::eventFilter(QObject* watched, QEvent* event) {
  // Catches both the title bar's close and "Done"; the base result is returned, so the close
  // itself goes ahead.
  if (watched == window_ && event->type() == QEvent::Close) model_->cancelPolling();
  return QObject::eventFilter(watched, event);
}

void WelcomeWindowController::show() {
  model_->startPolling();
  if (!window_->isVisible()) {
    // Activating the layout first makes size() match the content before the window is centred.
    window_->layout()->activate();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect available = screen->availableGeometry();
      QRect frame(QPoint(), window_->size());
      // For an available area of 1920x1080 at the origin and a 560x700 window, the frame's
      // top-left lands at (680, 190).
      frame.moveCenter(available.center());
      // A window taller or wider than the screen keeps its top and left edges on it.
      window_->move(std::max(frame.left(), available.left()), std::max(frame.top(), available.top()));
    }
  }
  // Runs whether or not the window was already visible.
  bringWindowToFront(window_);
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/SettingsWindowController.h"

#include <QAction>
#include <QEvent>
#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

#include "BuildNumber.h"
#include "app/core/AppSettings.h"
#include "app/platform/LoginItemService.h"
#include "app/settings/BringWindowToFront.h"
#include "app/settings/DetectionSettingsModel.h"
#include "app/settings/DetectionSettingsView.h"
#include "app/settings/GeneralSettingsModel.h"
#include "app/settings/GeneralSettingsView.h"
#include "app/settings/SettingsTexts.h"
#include "app/updates/UpdateController.h"

namespace velquin {
namespace {

// Length of the animated resize when a visible window changes size.
constexpr int resizeMilliseconds = 200;

// Any tab other than general gets the Detection title.
const QString& tabTitle(SettingsWindowController::Tab tab) {
  return tab == SettingsWindowController::Tab::general ? SettingsTexts::general
                                                       : SettingsTexts::detection;
}

// Runs an application-modal dialog that shows folders only, opening in `start` when one is given.
// A cancel or an empty selection returns nullopt. encodeName turns the chosen path back into local
// 8-bit bytes.
std::optional<std::filesystem::path> chooseFolderWithDialog(
    const std::optional<std::filesystem::path>& start) {
  QFileDialog dialog(nullptr, SettingsTexts::chooserMessage);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setLabelText(QFileDialog::Accept, SettingsTexts::chooseButton);
  dialog.setWindowModality(Qt::ApplicationModal);
  if (start) dialog.setDirectory(QFile::decodeName(start->c_str()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(QFile::encodeName(dialog.selectedFiles().front()).toStdString());
}

}  // namespace

// Keeps the top-left corner and takes the preferred size. A side of zero or less, such as the
// empty size preferredSize() returns, gives nullopt, and the window is left alone.
std::optional<QRect> resizedGeometry(const QRect& current, const QSize& preferred) {
  if (preferred.width() <= 0 || preferred.height() <= 0) return std::nullopt;
  return QRect(current.topLeft(), preferred);
}

// A page taller than the room is cut to the room and widened by the scroll bar's width, so the
// vertical scroll bar doesn't cover it. For example, 500×900 with 772 pixels of room and a
// 15-pixel bar gives 515×772. Room of zero or less clamps nothing.
QSize fittedSize(const QSize& preferred, const QRect& available, const QMargins& frame, int scrollBar) {
  const int roomHigh = available.height() - frame.top() - frame.bottom();
  const int roomWide = available.width() - frame.left() - frame.right();
  QSize size = preferred;
  if (roomHigh > 0 && size.height() > roomHigh) {
    size.setHeight(roomHigh);
    size.setWidth(size.width() + scrollBar);
  }
  if (roomWide > 0 && size.width() > roomWide) size.setWidth(roomWide);
  return size;
}

// The window has no Qt parent and is deleted in the destructor. Both pages are moved into
// shownPage_, hidden and watched, so a later layout change in the selected page refits the window.
SettingsWindowController::SettingsWindowController(QWidget* generalPage, QWidget* detectionPage,
                                                   QObject* parent)
    : QObject(parent),
      window_(new QMainWindow),
      toolBar_(new QToolBar),
      shownPage_(new QWidget),
      scroll_(new QScrollArea),
      pages_{generalPage, detectionPage} {
  window_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
  window_->setContextMenuPolicy(Qt::PreventContextMenu);
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  window_->addToolBar(Qt::TopToolBarArea, toolBar_);
  auto* group = new QActionGroup(this);
  group->setExclusive(true);
  // actions_ is indexed by std::size_t(tab), in the same order as pages_.
  const std::array<std::pair<Tab, const char*>, 2> tabs{
      {{Tab::general, "gearshape"}, {Tab::detection, "text.viewfinder"}}};
  for (const auto& [tab, icon] : tabs) {
    QAction* action = toolBar_->addAction(
        QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))), tabTitle(tab));
    action->setCheckable(true);
    group->addAction(action);
    actions_[std::size_t(tab)] = action;
    // The lambda copies the structured binding into its own variable, because C++17 lambdas can't
    // capture a binding directly.
    connect(action, &QAction::triggered, this, [this, tab = tab] { select(tab); });
  }
  auto* column = new QVBoxLayout(shownPage_);
  column->setContentsMargins(0, 0, 0, 0);
  for (QWidget* page : pages_) {
    page->setParent(shownPage_);
    page->hide();
    page->installEventFilter(this);
  }
  scroll_->setFrameShape(QFrame::NoFrame);
  // Lets shownPage_ fill the viewport; the horizontal bar stays off because fitToPage() sets the
  // width.
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidget(shownPage_);
  window_->setCentralWidget(scroll_);
  select(Tab::general);
}

SettingsWindowController::~SettingsWindowController() { delete window_; }

// Built on the first call and held by a function-local static pointer. Both models are reparented
// to the controller so they live as long as it. The empty locale makes the last-checked text use
// the user's locale.
SettingsWindowController& SettingsWindowController::shared() {
  static SettingsWindowController* const controller = [] {
    AppSettings& settings = AppSettings::shared();
    auto* general = new GeneralSettingsModel(
        settings, UpdateController::shared(), LoginItemService::shared(),
        GeneralSettingsModel::Environment{
            chooseFolderWithDialog,
            QDir::homePath(),
            QStringLiteral(VELQUIN_VERSION),
            QStringLiteral(VELQUIN_BUILD),
            [] { return currentDate(); },
            {},
        });
    auto* detection = new DetectionSettingsModel(settings);
    auto* instance = new SettingsWindowController(new GeneralSettingsView(*general),
                                                  new DetectionSettingsView(*detection));
    general->setParent(instance);
    detection->setParent(instance);
    return instance;
  }();
  return *controller;
}

// Clamps the page's size hint to its minimum and maximum, and takes the height from
// heightForWidth() when the page has wrapped labels. Then it adds the toolbar's height.
QSize SettingsWindowController::preferredSize(Tab tab) const {
  const QWidget* page = pages_[std::size_t(tab)];
  QSize size = page->sizeHint().expandedTo(page->minimumSize()).boundedTo(page->maximumSize());
  if (page->hasHeightForWidth()) {
    size.setHeight(qBound(page->minimumHeight(), page->heightForWidth(size.width()), page->maximumHeight()));
  }
  if (size.width() <= 0 || size.height() <= 0) return {};
  return {size.width(), size.height() + toolBar_->sizeHint().height()};
}

// Only the selected page's LayoutRequest counts. The refit is posted with a zero timer so it runs
// after the layout has settled. The event is still passed on.
bool SettingsWindowController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::LayoutRequest && watched == pages_[std::size_t(selected_)]) {
    QTimer::singleShot(0, this, &SettingsWindowController::fitToPage);
  }
  return QObject::eventFilter(watched, event);
}

// Removes and hides every other page, so exactly one page sits in the column. This runs from the
// constructor before the window is shown, so the first fit sets the size directly.
void SettingsWindowController::select(Tab tab) {
  selected_ = tab;
  actions_[std::size_t(tab)]->setChecked(true);
  QLayout* column = shownPage_->layout();
  for (QWidget* page : pages_) {
    if (page == pages_[std::size_t(tab)]) continue;
    column->removeWidget(page);
    page->hide();
  }
  column->addWidget(pages_[std::size_t(tab)]);
  pages_[std::size_t(tab)]->show();
  window_->setWindowTitle(tabTitle(tab));
  fitToPage();
}

// The target keeps the current top-left corner, is fitted to the primary screen and is moved back
// onto it. A hidden window takes that size at once; a visible one animates to it.
void SettingsWindowController::fitToPage() {
  std::optional<QRect> target = resizedGeometry(window_->geometry(), preferredSize(selected_));
  if (!target) return;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect frame = window_->frameGeometry();
    const QRect inner = window_->geometry();
    // The difference between the frame and the inner geometry, for example the title bar's height
    // as the top margin.
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    const QRect available = screen->availableGeometry();
    target->setSize(fittedSize(target->size(), available, margins, scroll_->verticalScrollBar()->sizeHint().width()));
    // A window that grows keeps its top-left corner unless that would take it off
    // the screen; then it moves up or left just enough.
    const QRect room = available.marginsRemoved(margins);
    // Bottom and right are clamped first, so when the window is still too big its top-left corner
    // wins.
    if (target->bottom() > room.bottom()) target->moveBottom(room.bottom());
    if (target->right() > room.right()) target->moveRight(room.right());
    if (target->top() < room.top()) target->moveTop(room.top());
    if (target->left() < room.left()) target->moveLeft(room.left());
  }
  // Stopped first so a new resize never runs alongside an older one.
  if (animation_) animation_->stop();
  if (!window_->isVisible()) {
    window_->setFixedSize(target->size());
    window_->setGeometry(*target);
    return;
  }
  if (target->size() == window_->size()) return;
  // The fixed size is lifted so the animation can change it, then restored at the target size when
  // the animation finishes.
  window_->setMinimumSize(0, 0);
  window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  animation_ = new QPropertyAnimation(window_, "geometry", this);
  animation_->setDuration(resizeMilliseconds);
  animation_->setEndValue(*target);
  connect(animation_, &QPropertyAnimation::finished, this,
          [this, size = target->size()] { window_->setFixedSize(size); });
  animation_->start(QAbstractAnimation::DeleteWhenStopped);
}

// A hidden window is centred on the primary screen, but never placed above or left of the
// available area. A window taller than the screen is therefore pinned to the top of the screen
// rather than centred.
void SettingsWindowController::show(std::optional<Tab> tab) {
  if (tab) select(*tab);
  if (!window_->isVisible()) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
      const QRect available = screen->availableGeometry();
      QRect frame(QPoint(), window_->size());
      frame.moveCenter(available.center());
      frame.moveTopLeft(QPoint(std::max(frame.left(), available.left()), std::max(frame.top(), available.top())));
      window_->move(frame.topLeft());
    }
  }
  bringWindowToFront(window_);
}

}  // namespace velquin

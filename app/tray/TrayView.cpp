// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray/TrayView.h"

#include <QResizeEvent>

#include "app/platform/DesktopServices.h"
#include "app/tray/EntryView.h"

namespace velquin {

TrayViewServices defaultTrayViewServices() {
  const DesktopServices& desktop = desktopServices();
  return TrayViewServices{desktop.scheduler, desktop.revealer, desktop.motion, qtDragStarter()};
}

TrayView::TrayView(Tray& tray, std::optional<Uuid> spitID, bool showsDragSource,
                   std::function<void(bool)> onDragChange, TrayViewServices services,
                   QWidget* parent)
    : QWidget(parent),
      tray_(tray),
      spitID_(spitID),
      showsDragSource_(showsDragSource),
      onDragChange_(std::move(onDragChange)),
      services_(services) {
  // Every tray signal funnels into one deferred refresh.
  for (auto signal : {&Tray::listChanged, &Tray::thumbnailsChanged, &Tray::missingChanged,
                      &Tray::selectedIDChanged, &Tray::groupsChanged}) {
    connect(&tray_, signal, this, [this] { scheduleRefresh(); });
  }
  refresh();
}

EntryView* TrayView::entryView() const { return entryView_; }

std::optional<QPointF> TrayView::mouth() const {
  // The size stays null until the first resize, so there is no mouth before then.
  if (size_.isNull()) return std::nullopt;
  return QPointF(size_.width() * 0.5, -10);
}

void TrayView::setSpitID(std::optional<Uuid> spitID) {
  spitID_ = spitID;
  // The shown view is updated in place; an id naming another entry just clears its spit mark.
  if (entryView_) entryView_->setSpit(spitID_ == entryView_->entry().id);
}

void TrayView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  size_ = event->size();
  if (entryView_) {
    // The entry view always fills this view.
    entryView_->setGeometry(rect());
    entryView_->setMouth(mouth());
  }
}

void TrayView::scheduleRefresh() {
  // Many signals within one event-loop turn collapse into a single refresh.
  if (refreshPending_) return;
  refreshPending_ = true;
  // Queued, so a signal emitted while EntryView is running its own handler never deletes it
  // synchronously.
  QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

void TrayView::refresh() {
  refreshPending_ = false;
  const std::optional<TrayEntry> selected = tray_.selected();
  // The view is replaced only when the selected id differs; the same id is refreshed in place.
  if (entryView_ && (!selected || selected->id != entryView_->entry().id)) {
    entryView_->hide();
    // deleteLater instead of delete, because the call chain may have started inside this view.
    entryView_->deleteLater();
    entryView_ = nullptr;
  }
  if (!selected) return;
  if (entryView_) {
    entryView_->refresh();
    return;
  }
  entryView_ = new EntryView(
      tray_, *selected, spitID_ == selected->id, mouth(), showsDragSource_, onDragChange_,
      EntryViewServices{services_.scheduler, services_.revealer, services_.motion,
                        services_.dragStarter},
      this, this);
  entryView_->setGeometry(rect());
  entryView_->show();
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window: a toolbar of two tabs, "General" and "Detection", over
// their pages, built once and kept for the whole run.
//
// The window has a title bar with a close button only and takes each page's own
// size (the toolbar above it); closing only hides it, keeping the selected tab
// and every control's state. Only the page on show is laid out in the window, so
// the window's content is that page's size alone, never a hidden page's. Switching
// tabs keeps the top-left corner of the window's content in place, animated only while the window is on screen; a page
// that reports no size leaves the window as it is. A page whose content grows or
// shrinks (a row shown or hidden) resizes the window the same way. The window
// never grows beyond the primary screen's available area: a page taller than it
// scrolls (fittedSize), and a window that would grow past the area's bottom or
// right edge moves up or left instead. show(tab) selects the tab when one is given, centres a
// hidden window on the primary screen's available area, its top-left corner
// inside that area, and brings the window to the front at the next turn of the
// event loop; a shown window stays where it is. The window's title is the selected tab's. GUI thread
// only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRect>

#include <array>
#include <optional>

class QAction;
class QMainWindow;
class QScrollArea;
class QToolBar;
class QWidget;

namespace velquin {

// The content rectangle for a page of `preferred` size, its top-left corner that
// of `current`; nothing when either dimension is not positive.
std::optional<QRect> resizedGeometry(const QRect& current, const QSize& preferred);

// The content size for a page of `preferred` size on a screen whose available
// area is `available`, the window's frame adding `frame` around the content: as
// preferred when it fits; otherwise no taller than the area allows, `scrollBar`
// pixels wider for the scroll bar that then shows, and no wider than the area.
QSize fittedSize(const QSize& preferred, const QRect& available, const QMargins& frame, int scrollBar);

class SettingsWindowController : public QObject {
  Q_OBJECT

 public:
  enum class Tab { general, detection };

  // Takes ownership of both pages.
  SettingsWindowController(QWidget* generalPage, QWidget* detectionPage, QObject* parent = nullptr);
  ~SettingsWindowController() override;

  // Over the program's settings, updater and login item.
  static SettingsWindowController& shared();

  void show(std::optional<Tab> tab = std::nullopt);

  QMainWindow& window() { return *window_; }
  QToolBar& toolBar() { return *toolBar_; }
  QAction& tabAction(Tab tab) { return *actions_[std::size_t(tab)]; }
  Tab selectedTab() const { return selected_; }
  // The window's content size for `tab`.
  QSize preferredSize(Tab tab) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void select(Tab tab);
  void fitToPage();

  QMainWindow* window_;
  QToolBar* toolBar_;
  QWidget* shownPage_;  // holds the page on show
  QScrollArea* scroll_;
  std::array<QWidget*, 2> pages_{};
  std::array<QAction*, 2> actions_{};
  Tab selected_ = Tab::general;
  QPointer<QPropertyAnimation> animation_;
};

}  // namespace velquin

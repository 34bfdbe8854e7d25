// SPDX-License-Identifier: GPL-3.0-or-later
// One file of a tray entry: a 132 x 88 card with the file's picture over its name
// and a caption, in a column 158 px wide.
//
// The card shows the picture fitted inside it less 7 px on every side with corners
// of radius 4, or a white spinner while there is none; its border is the accent at
// 0.75 when highlighted, else white at 0.12. The name is shortened in the middle,
// the caption at the end; both are painted as plain text. The labels are hidden
// when the card is made and fade in over 200 ms (ease-out) after the reveal
// delay, waited on the scheduler from the card's making, whether or not the card
// is shown by then (no wait with reduced motion; at once, without a fade, for a
// delay of 0 or less).
//
// A card with a flight point flies in from it (FlightLaunch, FlightOverlay): it is
// hidden until its resting frame in `space` (the tray view) is known, then an
// overlay draws its flight while the card itself stays hidden; with reduced motion
// it shows at rest. The resting frame is measured, deferred, once the card is
// made, when it gets a flight, when it is shown and after every move or resize of
// the card or of a parent up to `space`; also while `space` itself is hidden (as
// the notch hides the tray view while it recoils), so the flight is not lost.
//
// The drag source, when set, lies over the card's resting 132 x 88 and is there
// also while the card is hidden or flying.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

#include "app/platform/MotionPreference.h"
#include "app/scheduling/Scheduler.h"
#include "app/tray/DragStarter.h"
#include "app/tray/FlightLaunch.h"
#include "app/tray/FlightOverlay.h"

namespace velquin {

class FileDragSource;
class Spinner;

struct FileCardServices {
  Scheduler& scheduler;
  MotionPreference& motion;
  DragStarter& dragStarter;
};

class FileCard final : public QWidget {
  Q_OBJECT
  Q_PROPERTY(qreal labelsOpacity READ labelsOpacity WRITE setLabelsOpacity)

 public:
  static constexpr int columnWidth = 158;
  static constexpr QSize cardSize{132, 88};

  FileCard(FileCardServices services, QWidget* space, double revealDelay, QWidget* parent = nullptr);
  ~FileCard() override;

  void setImage(QImage image);
  void setName(QString name);
  void setCaption(QString caption);
  void setHighlighted(bool highlighted);
  void setFlight(std::optional<QPointF> flight);
  // Shows the drag source for `path` with `image`, or removes it for nothing;
  // `fileCheck` is the drag source's file check.
  void setDragSource(std::optional<std::filesystem::path> path, QImage image,
                     std::function<void(bool)> onDragChange, std::function<bool()> fileCheck = {});

  const QImage& image() const { return image_; }
  const QString& name() const { return name_; }
  const QString& caption() const { return caption_; }
  bool highlighted() const { return highlighted_; }
  bool labelsShown() const { return labelsShown_; }
  qreal labelsOpacity() const { return labelsOpacity_; }
  void setLabelsOpacity(qreal opacity);
  // The card is drawn in its place (not hidden before or during a flight).
  bool cardDrawn() const;
  const FlightLaunch& launch() const { return launch_; }
  FlightOverlay* overlay() const { return overlay_; }
  FileDragSource* dragSource() const { return dragSource_; }
  Spinner* spinner() const { return spinner_; }
  // The card's rectangle inside this widget.
  QRectF cardRect() const;
  // The name and caption as painted at the column's width.
  QString shownName() const;
  QString shownCaption() const;

  // Paints the card (ground, picture or nothing, border) into `rect`.
  void paintCard(QPainter& painter, const QRectF& rect) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void startReveal();
  void revealLabels();
  void scheduleSlotUpdate();
  void updateSlot();
  void fly();
  void syncChildren();

  FileCardServices services_;
  QPointer<QWidget> space_;
  double revealDelay_;
  QImage image_;
  QString name_;
  QString caption_;
  bool highlighted_ = false;
  bool labelsShown_ = false;
  bool slotUpdatePending_ = false;
  qreal labelsOpacity_ = 0;
  FlightLaunch launch_;
  int flownTrigger_ = 0;
  QPointer<FlightOverlay> overlay_;
  Spinner* spinner_;
  FileDragSource* dragSource_ = nullptr;
};

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/review/FileStrip.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

#include "app/review/KindGlyph.h"
#include "app/review/ReviewModel.h"
#include "app/review/ReviewTexts.h"
#include "app/theme/Theme.h"

namespace velquin {

namespace {
// The same font measures the badge in badgeRect and draws its number in paintEvent, so the two
// must stay the same or the count will not fit its badge.
QFont badgeFont() { return designFont(9.5, QFont::Bold); }
}  // namespace

FileTile::FileTile(ReviewModel& model, int file, QWidget* parent)
    : QAbstractButton(parent), model_(model), file_(file) {
  setFixedSize(kSize);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  // Sets the accessible name at once, before any model signal arrives.
  refresh();
}

void FileTile::refresh() {
  // file_ indexes the model's documents directly, so it must lie in 0 to documents().size() - 1.
  const AnalyzedDocument& document = model_.documents()[static_cast<std::size_t>(file_)];
  setAccessibleName(ReviewTexts::tileAccessibleName(document, model_.selection().selectedCount(file_)));
  update();
}

// The frame begins 6 px down and stops 6 px short of the 58 px width, which leaves room in the
// top-right corner for the 15 px badge to stand out past the picture.
QRectF FileTile::pictureFrame() { return {0, 6, 52, 38}; }

QRectF FileTile::badgeRect() const {
  const std::int64_t count = model_.selection().selectedCount(file_);
  // An empty rectangle tells paintEvent to stop before drawing a badge.
  if (count < 1) return {};
  const qreal textWidth = QFontMetricsF(badgeFont()).horizontalAdvance(QString::number(count));
  // A badge is at least 15 px wide and grows to the text plus 4 px each side; for example, a count
  // 20 px wide gives a badge 28 px wide at x = 30, flush with the tile's right edge.
  const qreal badgeWidth = std::max<qreal>(15, textWidth + 8);
  return {kSize.width() - badgeWidth, 0, badgeWidth, 15};
}

void FileTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF frame = pictureFrame();
  // The save and restore keep the rounded clip on the picture only, so the ring and the badge can
  // draw outside it.
  painter.save();
  painter.setClipPath(roundedRect(frame, 5));
  painter.fillRect(frame, white(0.08));
  const auto& thumbnails = model_.thumbnails();
  if (auto found = thumbnails.find(file_); found != thumbnails.end() && !found->second.isNull()) {
    // Expanding scales the image to cover the whole frame, and the clip crops the rest; for
    // example, 100 x 50 scales by max(0.52, 0.76) to 76 x 38 and loses 12 px each side.
    const QSizeF filled = QSizeF(found->second.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF(frame.center() - QPointF(filled.width() / 2, filled.height() / 2), filled),
                      found->second);
  } else {
    // Draws a 14 x 14 kind symbol in the centre while there is no thumbnail or it is null.
    const QRectF symbol(frame.center() - QPointF(7, 7), QSizeF(14, 14));
    paintGlyph(painter, kindGlyph(model_.documents()[static_cast<std::size_t>(file_)].kind), symbol, white(0.6));
  }
  painter.restore();
  const bool current = model_.fileIndex() == file_;
  const qreal ring = current ? 2 : 1;
  painter.setPen(QPen(current ? accentColor() : white(0.15), ring));
  painter.setBrush(Qt::NoBrush);
  // A pen's stroke is centred on its path, so the frame is inset by half the ring width and the
  // radius shrinks by the same amount; the ring then stays inside the clip's radius-5 outline.
  painter.drawRoundedRect(frame.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2), 5 - ring / 2, 5 - ring / 2);
  const QRectF badge = badgeRect();
  if (badge.isEmpty()) return;
  painter.fillPath(roundedRect(badge, badge.height() / 2), accentColor());
  painter.setFont(badgeFont());
  painter.setPen(inkColor());
  painter.drawText(badge, Qt::AlignCenter, QString::number(model_.selection().selectedCount(file_)));
}

FileStrip::FileStrip(ReviewModel& model, QWidget* parent) : QScrollArea(parent), model_(model) {
  setFixedHeight(kHeight);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // widgetResizable lets the content take the viewport's size; the stretch added after the tiles
  // keeps them at the leading edge when they are fewer than the width holds.
  setWidgetResizable(true);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  viewport()->setAutoFillBackground(false);
  auto* content = new QWidget(this);
  content->setAutoFillBackground(false);
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  // Tiles are made once, one for each document the model holds at construction.
  for (int file = 0; file < static_cast<int>(model_.documents().size()); ++file) {
    auto* tile = new FileTile(model_, file, content);
    connect(tile, &QAbstractButton::clicked, this, [this, file] { model_.selectFile(file); });
    row->addWidget(tile);
    tiles_.push_back(tile);
  }
  row->addStretch();
  setWidget(content);
  content->setAutoFillBackground(false);  // setWidget turns it on
  // Selection and thumbnail changes only repaint the tiles, while a change of file also scrolls
  // the new current tile into view.
  connect(&model_, &ReviewModel::selectionChanged, this, &FileStrip::refreshTiles);
  connect(&model_, &ReviewModel::thumbnailsChanged, this, &FileStrip::refreshTiles);
  connect(&model_, &ReviewModel::fileIndexChanged, this, [this] {
    refreshTiles();
    revealCurrent();
  });
}

void FileStrip::refreshTiles() {
  for (FileTile* tile : tiles_) tile->refresh();
}

void FileStrip::revealCurrent() {
  const int current = model_.fileIndex();
  // Guards against a file index outside the tiles, such as -1. Zero margins bring the tile just to
  // the edge of the view.
  if (current >= 0 && current < static_cast<int>(tiles_.size())) ensureWidgetVisible(tiles_[current], 0, 0);
}

void FileStrip::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  // Thumbnails are requested only while the strip is visible, and hideEvent stops them.
  model_.loadThumbnails();
  revealCurrent();
}

void FileStrip::hideEvent(QHideEvent* event) {
  QScrollArea::hideEvent(event);
  model_.stopThumbnails();
}

void FileStrip::wheelEvent(QWheelEvent* event) {
  const QPoint pixels = event->pixelDelta();
  const QPoint angle = event->angleDelta();
  // Pixel deltas from touchpads are used as they are. Wheel angles are in eighths of a degree, so
  // one 120-step notch gives 15 degrees and then 30 px; the division truncates first, so steps
  // under 8 give 0.
  const int vertical = !pixels.isNull() ? pixels.y() : angle.y() / 8 * 2;
  const int horizontal = !pixels.isNull() ? pixels.x() : angle.x() / 8 * 2;
  // A sideways delta wins; otherwise a vertical wheel scrolls the strip sideways, and a positive
  // delta moves it towards the start.
  const int delta = horizontal != 0 ? horizontal : vertical;
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta);
  // Accepting keeps the wheel from also scrolling a parent.
  event->accept();
}

}  // namespace velquin

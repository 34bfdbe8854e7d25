// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/CardStack.h"

#include <QPainter>

#include <algorithm>

#include "app/core/Pile.h"
#include "app/theme/Theme.h"

namespace velquin {
namespace {

constexpr QSizeF cardSize(50, 38);
constexpr int shownCount = 3;

std::vector<Uuid> shownIDs(const Pile& pile) {
  const auto& items = pile.items();
  // Takes the last three items, oldest first: with 5 items, indices 2, 3 and 4; with fewer than
  // three, all of them.
  const std::size_t first = items.size() > shownCount ? items.size() - shownCount : 0;
  std::vector<Uuid> ids;
  for (std::size_t i = first; i < items.size(); ++i) ids.push_back(items[i].id);
  return ids;
}

void paintShadow(QPainter& painter, const QRectF& card) {
  // Rings growing outwards, each fainter, approximate a blur of radius 3.
  for (int ring = 3; ring >= 1; --ring) {
    // Drawn from the outer ring inwards with alpha 32/ring in integer division: 10, 16, then 32,
    // each stacking over the one before.
    fillRoundedRect(painter, card.translated(0, 1).adjusted(-ring, -ring, ring, ring), 5 + ring,
                    QColor(0, 0, 0, 32 / ring));
  }
  // The core of the shadow sits right under the card, 1 px lower.
  fillRoundedRect(painter, card.translated(0, 1), 5, QColor(0, 0, 0, 64));
}

}  // namespace

CardStack::CardStack(const Pile& pile, QWidget* parent) : QWidget(parent), pile_(pile) {
  setFixedSize(64, 56);
  motion_.setStartValue(0.0);
  motion_.setEndValue(1.0);
  // The animation runs linearly from 0 to 1 over the spring's duration; progress() maps that time
  // through the spring curve.
  motion_.setDuration(spring().durationMs());
  connect(&motion_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(&motion_, &QVariantAnimation::finished, this, [this] {
    // Once motion ends, leaving cards have faded out completely and are removed.
    std::erase_if(cards_, [](const Card& card) { return card.leaving; });
    update();
  });
  connect(&pile_, &Pile::itemsChanged, this, &CardStack::follow);
  connect(&pile_, &Pile::thumbnailsChanged, this, qOverload<>(&QWidget::update));
  const std::vector<Uuid> ids = shownIDs(pile_);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // The last id gets depth 0, the newest; with three ids the depths are 2, 1, 0. fromDepth
    // equals toDepth, so nothing moves at first.
    const double depth = static_cast<double>(ids.size() - 1 - i);
    cards_.push_back({ids[i], depth, depth, false, false});
  }
}

double CardStack::progress() const {
  // When idle, every card is drawn at its toDepth.
  if (motion_.state() != QAbstractAnimation::Running) return 1;
  // The fraction of time elapsed is shaped by the spring, so the result can differ from the plain
  // fraction.
  return spring().atProgress(static_cast<double>(motion_.currentTime()) / motion_.duration());
}

void CardStack::follow() {
  const double now = progress();
  std::vector<Card> next;
  for (const Card& card : cards_) {
    if (card.leaving) continue;
    Card settled = card;
    // Each card's start is frozen where it is drawn right now, so a change in the middle of a
    // motion continues from there instead of jumping; cards already leaving are dropped at once.
    settled.fromDepth = card.fromDepth + (card.toDepth - card.fromDepth) * now;
    settled.entering = false;
    next.push_back(settled);
  }
  const std::vector<Uuid> ids = shownIDs(pile_);
  std::vector<Card> result;
  for (Card& card : next) {
    if (std::find(ids.begin(), ids.end(), card.id) == ids.end()) {
      card.leaving = true;
      // A card no longer shown keeps its current depth and only fades out.
      card.toDepth = card.fromDepth;
      result.push_back(card);
    }
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const double depth = static_cast<double>(ids.size() - 1 - i);
    const auto old = std::find_if(next.begin(), next.end(), [&](const Card& c) { return c.id == ids[i]; });
    if (old != next.end()) {
      // A card still shown moves from its current depth to its new one; an item shown for the
      // first time enters at its final depth.
      result.push_back({ids[i], old->fromDepth, depth, false, false});
    } else {
      result.push_back({ids[i], depth, depth, true, false});
    }
  }
  cards_ = std::move(result);
  motion_.stop();
  // Stopping before starting restarts the motion from time 0.
  motion_.start();
  update();
}

CardStack::Placement CardStack::placement(const Card& card, double progress, QPointF boxCentre) {
  const double depth = card.fromDepth + (card.toDepth - card.fromDepth) * progress;
  Placement place;
  // At depth 2, for example, the card sits 12 px left and 4 px below the centre and is turned -14
  // degrees.
  place.centre = boxCentre + QPointF(-6 * depth, 2 * depth);
  place.rotation = -7 * depth;
  if (card.entering) {
    const double grown = std::clamp(progress, 0.0, 1.0);
    // At progress 0 an entering card is 30 px above its place at scale 0.3; at 1 it is in place at
    // full size.
    place.centre += QPointF(0, -30 * (1 - progress));
    place.scale = 0.3 + 0.7 * progress;
    place.opacity = grown;
  } else if (card.leaving) {
    // A leaving card fades from fully opaque to invisible over the motion.
    place.opacity = std::clamp(1 - progress, 0.0, 1.0);
  }
  return place;
}

void CardStack::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const double now = progress();
  const QRectF card(-cardSize.width() / 2, -cardSize.height() / 2, cardSize.width(), cardSize.height());
  std::vector<const Card*> order;
  for (const Card& c : cards_) order.push_back(&c);
  // Deeper cards first, so the newest lies on top.
  std::stable_sort(order.begin(), order.end(),
                   [&](const Card* a, const Card* b) { return a->toDepth > b->toDepth; });
  for (const Card* shown : order) {
    // Placement is relative to the centre of the widget's box.
    const Placement place = placement(*shown, now, QRectF(rect()).center());
    painter.save();
    painter.setOpacity(place.opacity);
    painter.translate(place.centre);
    painter.rotate(place.rotation);
    painter.scale(place.scale, place.scale);
    paintShadow(painter, card);
    const QPainterPath outline = roundedRect(card, 5);
    const auto thumbnail = pile_.thumbnails().find(shown->id);
    if (thumbnail != pile_.thumbnails().end() && !thumbnail->second.isNull()) {
      const QImage& image = thumbnail->second;
      // Expanding covers the whole card: a 100 x 50 image becomes 76 x 38, and the clip to the
      // outline crops what overflows.
      const QSizeF filled = QSizeF(image.size()).scaled(cardSize, Qt::KeepAspectRatioByExpanding);
      painter.save();
      painter.setClipPath(outline);
      painter.drawImage(QRectF(-filled.width() / 2, -filled.height() / 2, filled.width(), filled.height()),
                        image);
      painter.restore();
    } else {
      // Until the thumbnail arrives, the card shows a faint white fill.
      painter.fillPath(outline, white(0.12));
    }
    painter.setPen(QPen(white(0.35), 1));
    painter.setBrush(Qt::NoBrush);
    // The 0.5 px inset keeps the 1 px border inside the card's edge, with the corner radius
    // reduced to match.
    painter.drawPath(roundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 4.5));
    painter.restore();
  }
}

}  // namespace velquin

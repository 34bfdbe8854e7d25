// SPDX-License-Identifier: GPL-3.0-or-later
// The pile card's fan of thumbnails: the pile's last three items in a 64 x 56 box.
//
// Each card is 50 x 38 with corners of 5, its image filling it (cropped, aspect
// kept) or white at 12 % until the thumbnail arrives, a 1 px border at 35 % white
// and a shadow at 50 % (radius 3, 1 px down). The card at depth d (0 = newest) is
// turned -7·d degrees about its centre and moved (-6·d, 2·d) from the box's
// centre; newer cards lie on older ones. When the shown items change, cards move
// to their new depth on a spring (0.35 s, 0.7), a new card comes in from 30 px
// above, fading in and growing from 0.3, and a card that leaves fades out.
#pragma once

#include <QImage>
#include <QPointF>
#include <QVariantAnimation>
#include <QWidget>

#include <vector>

#include "app/views/SpringCurve.h"
#include "library/tray/Uuid.h"

namespace velquin {

class Pile;

class CardStack : public QWidget {
 public:
  explicit CardStack(const Pile& pile, QWidget* parent = nullptr);

  struct Card {
    Uuid id;
    double fromDepth = 0;
    double toDepth = 0;
    bool entering = false;
    bool leaving = false;
  };
  // Where a card is drawn: its centre, turn, scale and opacity at `progress`.
  struct Placement {
    QPointF centre;
    double rotation = 0;
    double scale = 1;
    double opacity = 1;
  };
  static Placement placement(const Card& card, double progress, QPointF boxCentre);
  // The spring the pile card's changes move on.
  static SpringCurve spring() { return {0.35, 0.7}; }

  const std::vector<Card>& cards() const { return cards_; }
  QVariantAnimation& animation() { return motion_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void follow();
  double progress() const;

  const Pile& pile_;
  std::vector<Card> cards_;
  QVariantAnimation motion_;
};

}  // namespace velquin

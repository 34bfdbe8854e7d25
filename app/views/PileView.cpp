// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/PileView.h"

#include <QBoxLayout>

#include <algorithm>

#include "app/core/Pile.h"
#include "app/core/ShellTexts.h"
#include "app/theme/Theme.h"
#include "app/views/CardButtons.h"
#include "app/views/CardStack.h"
#include "app/views/CountLine.h"
#include "app/views/LineText.h"

namespace velquin {

PileView::PileView(const Pile& pile, std::function<void(bool redact)> choose, QWidget* parent)
    : QWidget(parent), pile_(pile), stack_(new CardStack(pile)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(14);
  row->addWidget(stack_, 0, Qt::AlignVCenter);

  auto* column = new QVBoxLayout;
  column->setSpacing(8);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // The title's count rolls on the same spring as the thumbnail fan, so both move together.
  title_ = new CountLine(designFont(15, QFont::DemiBold), Qt::white, CardStack::spring());
  hint_ = new LineText(designFont(12), white(0.6), Qt::ElideRight);
  texts->addWidget(title_);
  texts->addWidget(hint_);
  column->addLayout(texts);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  // The Redact label starts empty; refresh() sets it from the item count.
  redact_ = makeCardButton(QString(), CardPill::primary, QStringLiteral("pileRedact"),
                           [choose] { choose(true); }, this);
  buttons->addWidget(redact_);
  buttons->addWidget(makeCardButton(ShellTexts::discardButton(), CardPill::quiet,
                                    QStringLiteral("pileDiscard"), [choose] { choose(false); }, this));
  buttons->addStretch(1);
  column->addLayout(buttons);
  row->addLayout(column, 1);

  connect(&pile_, &Pile::itemsChanged, this, &PileView::refresh);
  // Called once here to fill the texts before the first change arrives.
  refresh();
}

void PileView::refresh() {
  const auto& items = pile_.items();
  // The pile empties as its batch starts or it is discarded, while this card
  // fades out: it keeps saying what was chosen.
  if (items.empty()) return;
  // True when any item is not a screenshot; the hint line differs for piles that hold files.
  const bool holdsFile = std::any_of(items.begin(), items.end(), [](const Pile::Item& item) {
    return !item.isScreenshot;
  });
  title_->setText(pile_.title());
  hint_->setText(ShellTexts::pileHint(holdsFile));
  // The label carries the count, for example "Redact 3", so it is rebuilt on every change.
  redact_->setText(ShellTexts::redactButton(static_cast<std::int64_t>(items.size())));
  // The accessible name is kept equal to the visible label.
  redact_->setAccessibleName(redact_->text());
  // A longer label changes the button's size hint, so the layout must measure it again.
  redact_->updateGeometry();
}

}  // namespace velquin

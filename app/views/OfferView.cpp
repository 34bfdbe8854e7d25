// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/OfferView.h"

#include <QBoxLayout>

#include "app/core/ShellTexts.h"
#include "app/core/PathText.h"
#include "app/theme/Theme.h"
#include "app/views/CardButtons.h"
#include "app/views/GlyphView.h"
#include "app/views/LineText.h"

namespace velquin {

// A clipboard offer has no file, so it shows the clipboard note; a file offer shows its name in
// shownFileName's one-line form.
QString OfferView::subtitle(const ScreenshotOffer& offer) {
  if (offer.isClipboard()) return ShellTexts::clipboardOfferSubtitle();
  return shownFileName(offer.path());
}

OfferView::OfferView(const ScreenshotOffer& offer, std::function<void(NotchModel::OfferChoice)> choose,
                     QWidget* parent)
    : QWidget(parent) {
  using Choice = NotchModel::OfferChoice;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(new GlyphView(Glyph::cameraViewfinder, 26, white(0.85)), 0, Qt::AlignVCenter);

  auto* column = new QVBoxLayout;
  column->setSpacing(8);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // The question is cut at its end, while the subtitle below is cut in the middle so a file name
  // keeps its extension.
  auto* question = new LineText(designFont(15, QFont::DemiBold), Qt::white, Qt::ElideRight);
  question->setText(ShellTexts::offerQuestion());
  auto* note = new LineText(designFont(12), white(0.6), Qt::ElideMiddle);
  note->setObjectName(QStringLiteral("offerSubtitle"));
  note->setText(subtitle(offer));
  texts->addWidget(question);
  texts->addWidget(note);
  column->addLayout(texts);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  // Builds one no-argument callback per choice. Each captures its own copy of `choose` and its
  // choice, so each button reports only its own answer.
  auto answer = [choose](Choice choice) { return [choose, choice] { choose(choice); }; };
  // Asks for the singular Redact label, since an offer is always one screenshot.
  buttons->addWidget(makeCardButton(ShellTexts::redactButton(1), CardPill::primary,
                                    QStringLiteral("offerRedact"), answer(Choice::redact), this));
  auto* takeMore = makeCardButton(ShellTexts::takeMoreButton(), CardPill::secondary,
                                  QStringLiteral("offerTakeMore"), answer(Choice::takeMore), this);
  takeMore->setToolTip(ShellTexts::takeMoreTooltip());
  buttons->addWidget(takeMore);
  buttons->addWidget(makeCardButton(ShellTexts::notNowButton(), CardPill::quiet,
                                    QStringLiteral("offerNotNow"), answer(Choice::dismiss), this));
  // The trailing stretch keeps the three buttons packed at the left instead of spreading across
  // the row.
  buttons->addStretch(1);
  column->addLayout(buttons);
  // Stretch 1 gives the text column all the width left beside the symbol. A long subtitle is then
  // elided rather than widening the card.
  row->addLayout(column, 1);
}

}  // namespace velquin

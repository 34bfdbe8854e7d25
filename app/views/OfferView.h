// SPDX-License-Identifier: GPL-3.0-or-later
// The card that offers to redact a new screenshot.
//
// A camera symbol (26 px, white at 85 %) 12 px left of the question "Redact this
// screenshot?" (15 px semibold) over a subtitle (12 px, white at 60 %, one line,
// shortened in the middle): the clipboard note for a clipboard offer, the file's
// name alone for a file offer, in the tray cards' safe one-line form
// (shownFileName), so a long name keeps its extension, a line feed shows as its
// symbol and direction controls have no effect. Below, 8 px apart: Redact (primary), Take More
// (secondary, with its tooltip) and Not now (quiet); each only calls `choose`.
#pragma once

#include <QWidget>

#include <functional>

#include "app/core/NotchModel.h"
#include "app/core/ScreenshotOffer.h"

namespace velquin {

class OfferView : public QWidget {
 public:
  OfferView(const ScreenshotOffer& offer, std::function<void(NotchModel::OfferChoice)> choose,
            QWidget* parent = nullptr);

  static QString subtitle(const ScreenshotOffer& offer);
};

}  // namespace velquin

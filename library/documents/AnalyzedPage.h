// SPDX-License-Identifier: GPL-3.0-or-later
// One analysed page, image frame or worksheet.
//
// `index` is the page's position in its document from 0. `size` is an image
// frame's decoded pixel size with its orientation applied, or a PDF page's crop box
// in points (width and height exchanged for pages turned by 90 or 270 degrees), or
// zero for text, word-processing and spreadsheet pages. `text` is what detection ran
// on: every finding's range indexes its UTF-16 code units. `findings` are in
// ascending id order. `label` is a worksheet's name, absent on every other page.
#pragma once

#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "library/documents/Finding.h"
#include "library/documents/TextSource.h"

namespace velquin {

struct AnalyzedPage {
  std::int64_t index = 0;
  std::optional<QString> label;
  QSizeF size{0, 0};
  TextSource source = TextSource::plainText;
  QString text;
  std::vector<Finding> findings;

  friend bool operator==(const AnalyzedPage&, const AnalyzedPage&) = default;
};

}  // namespace velquin

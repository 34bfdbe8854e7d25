// SPDX-License-Identifier: GPL-3.0-or-later
// One page as a reader produces it, before its findings are numbered.
//
// `located` holds the page's detections in the order the detection engine returned
// them, each with the boxes found for it (empty when none). The fields become the
// AnalyzedPage fields of the same name.
#pragma once

#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

#include "library/detection/Detection.h"
#include "library/documents/NormalizedRect.h"
#include "library/documents/TextSource.h"

namespace velquin {

struct LocatedDetection {
  Detection detection;
  std::vector<NormalizedRect> boxes;

  friend bool operator==(const LocatedDetection&, const LocatedDetection&) = default;
};

struct AnalyzedPageDraft {
  QSizeF size{0, 0};
  TextSource source = TextSource::plainText;
  QString text;
  std::vector<LocatedDetection> located;
  std::optional<QString> label;

  friend bool operator==(const AnalyzedPageDraft&, const AnalyzedPageDraft&) = default;
};

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// Dropped URLs split into those Velquin analyses and those it leaves out.
//
// Each URL, in the order given, goes to `accepted` when FileKinds::forURL gives it a
// kind (so a ".env" file URL is always accepted), otherwise to `rejected`; nothing
// is dropped, reordered or de-duplicated. Equal when both lists are equal in order.
#pragma once

#include <QList>
#include <QUrl>

namespace velquin {

struct DropSorting {
  QList<QUrl> accepted;
  QList<QUrl> rejected;

  static DropSorting sort(const QList<QUrl>& urls);

  friend bool operator==(const DropSorting&, const DropSorting&) = default;
};

}  // namespace velquin

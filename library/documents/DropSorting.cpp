// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/documents/DropSorting.h"

#include "library/documents/FileKinds.h"

namespace velquin {

DropSorting DropSorting::sort(const QList<QUrl>& urls) {
  DropSorting sorting;
  // One FileKinds::forURL call per URL, which may read the file; the input order is kept in each
  // list.
  for (const QUrl& url : urls) {
    (FileKinds::forURL(url) ? sorting.accepted : sorting.rejected).append(url);
  }
  return sorting;
}

}  // namespace velquin

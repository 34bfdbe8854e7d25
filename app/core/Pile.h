// SPDX-License-Identifier: GPL-3.0-or-later
// Files and screenshots waiting to be redacted together as one batch.
//
// GUI thread only; one shared pile for every zone. `items` are oldest first and
// never hold two items with the same file (paths compared after making them
// absolute and lexically clean). itemsChanged and thumbnailsChanged report every
// change; onChange runs after add and restore changed the items, and after every
// discard and takeAll, also on an empty pile. A thumbnail is asked of the
// thumbnail source once per added or restored item and kept only while an item
// with that id is still on the pile. Discard deletes the "Velquin-clipboard-"
// folder of each clipboard item through the private folders' safe removal; the
// files of other items are never touched.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "library/tray/Uuid.h"

namespace velquin {

class Pile : public QObject {
  Q_OBJECT

 public:
  struct Item {
    Uuid id;
    std::filesystem::path url;
    bool isScreenshot = false;
    bool fromClipboard = false;

    friend bool operator==(const Item&, const Item&) = default;
  };

  // Delivers the thumbnail of a file once, on the GUI thread, unless `context` is
  // gone by then.
  using ThumbnailSource = std::function<void(const std::filesystem::path& file, QObject* context,
                                             std::function<void(QImage)> done)>;

  explicit Pile(ThumbnailSource thumbnails = {}, QObject* parent = nullptr);

  // The program's pile, made on first use without a thumbnail source.
  static Pile& shared();
  void setThumbnailSource(ThumbnailSource source) { thumbnailSource_ = std::move(source); }

  const std::vector<Item>& items() const { return items_; }
  const std::map<Uuid, QImage>& thumbnails() const { return thumbnails_; }

  // countLabel of the item count; screenshots when every item is one (so also
  // when the pile is empty).
  QString title() const;
  static QString countLabel(std::int64_t count, bool screenshots);

  void add(const Item& item);
  void discard();
  void restore(const std::vector<Item>& items);
  std::vector<Item> takeAll();

  std::function<void()> onChange;

 signals:
  void itemsChanged();
  void thumbnailsChanged();

 private:
  bool holds(const std::filesystem::path& url) const;
  void clear();
  void loadThumbnail(const Item& item);
  void runOnChange();

  ThumbnailSource thumbnailSource_;
  std::vector<Item> items_;
  std::map<Uuid, QImage> thumbnails_;
};

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/Pile.h"

#include <QPointer>

#include <algorithm>

#include "app/core/PrivateFolders.h"
#include "app/core/ShellTexts.h"

namespace velquin {
namespace {

// If absolute() fails, the path is kept as given; lexical normalising never touches the disk, so
// "/a/./b/../c" matches "/a/c" but symbolic links stay unresolved.
std::filesystem::path cleanedAbsolute(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  return absolute.lexically_normal();
}

}  // namespace

Pile::Pile(ThumbnailSource thumbnails, QObject* parent)
    : QObject(parent), thumbnailSource_(std::move(thumbnails)) {}

Pile& Pile::shared() {
  // The pile is created on first use and never deleted, so it stays valid until the program ends.
  static Pile* const pile = new Pile();
  return *pile;
}

QString Pile::title() const {
  // all_of holds for an empty pile, so an empty pile is labelled as screenshots.
  const bool screenshots =
      std::all_of(items_.begin(), items_.end(), [](const Item& item) { return item.isScreenshot; });
  return countLabel(static_cast<std::int64_t>(items_.size()), screenshots);
}

QString Pile::countLabel(std::int64_t count, bool screenshots) {
  return ShellTexts::countLabel(count, screenshots);
}

bool Pile::holds(const std::filesystem::path& url) const {
  const std::filesystem::path wanted = cleanedAbsolute(url);
  return std::any_of(items_.begin(), items_.end(),
                     [&](const Item& item) { return cleanedAbsolute(item.url) == wanted; });
}

void Pile::add(const Item& item) {
  // A path already held after cleaning is ignored, with no signal, callback or thumbnail load.
  if (holds(item.url)) return;
  items_.push_back(item);
  emit itemsChanged();
  // The order is itemsChanged, then onChange, then the thumbnail request, whose answer may come
  // later.
  runOnChange();
  loadThumbnail(item);
}

void Pile::discard() {
  // The copy is needed because clear() empties items_ before the folders are looked at.
  const std::vector<Item> discarded = items_;
  clear();
  runOnChange();
  for (const Item& item : discarded) {
    if (!item.fromClipboard) continue;
    const std::filesystem::path folder = item.url.parent_path();
    // Only a folder whose name starts with the clipboard prefix is removed; a clipboard item
    // anywhere else keeps its file.
    if (folder.filename().string().starts_with(PrivateFolders::clipboardPrefix)) {
      PrivateFolders::removeOwnedFolder(folder);
    }
  }
}

void Pile::restore(const std::vector<Item>& items) {
  std::vector<Item> selected;
  for (const Item& item : items) {
    // Items whose cleaned path is already held are left out.
    if (!holds(item.url)) selected.push_back(item);
  }
  if (selected.empty()) return;
  // Restored items go before the current ones, in their given order.
  items_.insert(items_.begin(), selected.begin(), selected.end());
  emit itemsChanged();
  runOnChange();
  for (const Item& item : selected) loadThumbnail(item);
}

std::vector<Pile::Item> Pile::takeAll() {
  // Unlike discard(), this leaves every clipboard folder in place for whoever takes the items.
  std::vector<Item> taken = items_;
  clear();
  runOnChange();
  return taken;
}

// Each signal is emitted only when something was there to remove; onChange is left to the callers.
void Pile::clear() {
  if (!items_.empty()) {
    items_.clear();
    emit itemsChanged();
  }
  if (!thumbnails_.empty()) {
    thumbnails_.clear();
    emit thumbnailsChanged();
  }
}

void Pile::loadThumbnail(const Item& item) {
  if (!thumbnailSource_) return;
  // QPointer makes the callback do nothing if the pile is destroyed before the image arrives.
  QPointer<Pile> self(this);
  const Uuid id = item.id;
  thumbnailSource_(item.url, this, [self, id](QImage image) {
    if (!self) return;
    // The image is kept only if the item, found by id, is still held; a discard or takeAll during
    // loading drops it.
    const bool present = std::any_of(self->items_.begin(), self->items_.end(),
                                     [&](const Item& held) { return held.id == id; });
    if (!present) return;
    self->thumbnails_[id] = std::move(image);
    emit self->thumbnailsChanged();
  });
}

void Pile::runOnChange() {
  // An empty onChange is skipped.
  if (onChange) onChange();
}

}  // namespace velquin

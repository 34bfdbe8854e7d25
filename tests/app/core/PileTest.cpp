// SPDX-License-Identifier: GPL-3.0-or-later
#include <QImage>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "app/core/Pile.h"
#include "app/core/PrivateFolders.h"
#include "support/PrivateBase.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;
using Item = Pile::Item;

// Thumbnails that arrive when the test says so.
struct ScriptedThumbnails {
  // Keeps the requested file, a guarded pointer to the requesting context and the completion
  // callback. This lets a test deliver thumbnails later, in any order.
  struct Request {
    fs::path file;
    QPointer<QObject> context;
    std::function<void(QImage)> done;
  };
  // Requests are stored in the order the pile made them, so index n is the nth thumbnail request.
  std::vector<Request> requests;

  // The returned source only records each request. Nothing is delivered until deliver is called.
  Pile::ThumbnailSource source() {
    return [this](const fs::path& file, QObject* context, std::function<void(QImage)> done) {
      requests.push_back({file, context, std::move(done)});
    };
  }
  // Delivers a width-by-width RGB32 image for the request at index, and at() throws for an index
  // out of range. If the context object has been destroyed, the QPointer is null and the callback
  // is skipped.
  void deliver(std::size_t index, int width = 8) {
    Request& request = requests.at(index);
    if (request.context) request.done(QImage(width, width, QImage::Format_RGB32));
  }
};

// Each item gets a fresh random id, so two items for the same path still differ by id.
Item item(const fs::path& url, bool screenshot = false, bool clipboard = false) {
  return Item{Uuid::random(), url, screenshot, clipboard};
}

// The fixture counts onChange calls in changes. thumbnails is declared before pile, so its source
// exists when the pile is constructed from it.
class PileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureCoreApplication();
    // onChange is assigned after construction, so the count starts at 0.
    pile.onChange = [this] { ++changes; };
  }

  ScriptedThumbnails thumbnails;
  Pile pile{thumbnails.source()};
  int changes = 0;
};

// The second path normalises to the first, since "./b/../a.png" resolves to a.png. The pile keeps
// one item, reports one change, emits itemsChanged once and requests one thumbnail.
TEST_F(PileTest, SameFileTwiceIsOneItemAndOneChange) {
  QSignalSpy itemsSpy(&pile, &Pile::itemsChanged);
  pile.add(item("/home/u/a.png"));
  pile.add(item("/home/u/./b/../a.png"));
  EXPECT_EQ(pile.items().size(), 1u);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(itemsSpy.count(), 1);
  EXPECT_EQ(thumbnails.requests.size(), 1u);
}

// A delivered thumbnail emits thumbnailsChanged but does not call onChange. Once the item has left
// through takeAll or discard, a late delivery for it stores nothing.
TEST_F(PileTest, ThumbnailsArriveLaterWithoutOnChangeAndOnlyForItemsStillThere) {
  const Item a = item("/a.png");
  const Item b = item("/b.pdf");
  pile.add(a);
  pile.add(b);
  EXPECT_EQ(changes, 2);
  QSignalSpy thumbSpy(&pile, &Pile::thumbnailsChanged);
  // Delivered in reverse order on purpose: index 1 is b and index 0 is a.
  thumbnails.deliver(1);
  thumbnails.deliver(0);
  EXPECT_EQ(thumbSpy.count(), 2);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(pile.thumbnails().size(), 2u);

  const Item c = item("/c.png");
  pile.add(c);
  // takeAll returns the items in insertion order and clears the thumbnails as well.
  const std::vector<Item> taken = pile.takeAll();
  EXPECT_EQ(taken, (std::vector<Item>{a, b, c}));
  EXPECT_TRUE(pile.thumbnails().empty());
  // Request 2 belongs to c, which has already been taken.
  thumbnails.deliver(2);
  EXPECT_TRUE(pile.thumbnails().empty()) << "late thumbnail after takeAll";

  // d makes request 3, which is delivered only after the discard.
  pile.add(item("/d.png"));
  pile.discard();
  thumbnails.deliver(3);
  EXPECT_TRUE(pile.thumbnails().empty()) << "late thumbnail after discard";
}

// The title counts screenshots only when every item is one; a single non-screenshot turns it into
// a file count. An empty pile reads "0 screenshots".
TEST_F(PileTest, TitlesCountFilesUnlessEveryItemIsAScreenshot) {
  struct Row {
    std::vector<bool> screenshots;
    QString title;
  };
  const std::vector<Row> rows = {
      {{true, true, false}, "3 files"}, {{true, true}, "2 screenshots"}, {{false}, "1 file"},
      {{true}, "1 screenshot"},         {{}, "0 screenshots"},
  };
  for (const Row& row : rows) {
    // Each row uses a fresh pile built without a thumbnail source.
    Pile local;
    int n = 0;
    // The paths /f0, /f1 and so on keep the items distinct, so none is merged with another.
    for (bool screenshot : row.screenshots) local.add(item("/f" + std::to_string(n++), screenshot));
    EXPECT_EQ(local.title(), row.title);
  }
  EXPECT_EQ(Pile::countLabel(12, false), "12 files");
}

// Four items are added: a folder from makeClipboardFolder, a prefixed folder whose item is not
// flagged as clipboard, an unprefixed folder flagged as clipboard, and a prefixed symlink to
// Documents flagged as clipboard. discard must remove only the first folder and leave every other
// file, folder and link in place.
TEST_F(PileTest, DiscardRemovesOnlyClipboardFoldersThroughTheSafeRemoval) {
  test::PrivateBaseFixture base;
  const fs::path clipboardFolder = PrivateFolders::makeClipboardFolder();
  std::ofstream(clipboardFolder / "shot.png") << "png";
  const fs::path droppedFolder = base.root() / "Velquin-clipboard-mine";
  fs::create_directory(droppedFolder);
  std::ofstream(droppedFolder / "kept.png") << "png";
  const fs::path unprefixed = base.root() / "Pictures";
  fs::create_directory(unprefixed);
  std::ofstream(unprefixed / "kept.png") << "png";
  const fs::path victim = base.root() / "Documents";
  fs::create_directory(victim);
  std::ofstream(victim / "thesis.txt") << "work";
  const fs::path planted = base.root() / "Velquin-clipboard-planted";
  // A link carrying the clipboard prefix that points at Documents. discard must neither follow it
  // nor delete it.
  fs::create_directory_symlink(victim, planted);

  pile.add(item(clipboardFolder / "shot.png", true, true));
  pile.add(item(droppedFolder / "kept.png", false, false));
  pile.add(item(unprefixed / "kept.png", true, true));
  pile.add(item(planted / "thesis.txt", true, true));
  // The spy and the counter start after the adds, so they see only the discard.
  QSignalSpy itemsSpy(&pile, &Pile::itemsChanged);
  changes = 0;
  pile.discard();
  EXPECT_TRUE(pile.items().empty());
  EXPECT_EQ(itemsSpy.count(), 1);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(fs::exists(clipboardFolder));
  EXPECT_TRUE(fs::exists(droppedFolder / "kept.png"));
  EXPECT_TRUE(fs::exists(unprefixed / "kept.png"));
  EXPECT_TRUE(fs::exists(victim / "thesis.txt"));
  EXPECT_TRUE(fs::is_symlink(planted));

  // On an already empty pile, discard and takeAll still call onChange but emit no itemsChanged.
  // changes goes from 1 to 3 while the spy stays at 1.
  pile.discard();
  pile.takeAll();
  EXPECT_EQ(changes, 3) << "discard and takeAll run onChange on an empty pile too";
  EXPECT_EQ(itemsSpy.count(), 1);
}

// restore puts the batch before the current items, in the batch's order, and skips any item whose
// file is already back. Here b's path returned as bAgain, so the result is a, c, newcomer, bAgain,
// with one onChange and thumbnail requests only for a and c.
TEST_F(PileTest, RestorePutsItemsFirstInOrderSkippingFilesThatJoinedAgain) {
  const Item a = item("/a.png");
  const Item b = item("/b.png");
  const Item c = item("/c.png");
  pile.add(a);
  pile.add(b);
  pile.add(c);
  const std::vector<Item> batch = pile.takeAll();
  const Item newcomer = item("/new.png");
  const Item bAgain = item("/b.png");
  pile.add(newcomer);
  pile.add(bAgain);
  changes = 0;
  const std::size_t requestsBefore = thumbnails.requests.size();
  pile.restore(batch);
  EXPECT_EQ(pile.items(), (std::vector<Item>{a, c, newcomer, bAgain}));
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(thumbnails.requests.size(), requestsBefore + 2);
  // The first new request is a's, and its thumbnail is stored under a's original id.
  thumbnails.deliver(requestsBefore);
  EXPECT_EQ(pile.thumbnails().count(a.id), 1u) << "a restored item with the same id gets it";

  QSignalSpy itemsSpy(&pile, &Pile::itemsChanged);
  // Restoring items that are already present, or restoring nothing, makes no change: no onChange
  // and no itemsChanged.
  pile.restore({a, c});
  pile.restore({});
  EXPECT_EQ(changes, 1) << "nothing new restored";
  EXPECT_EQ(itemsSpy.count(), 0);
}

// Destroying the pile before its thumbnail arrives nulls the QPointer context, so deliver skips
// the callback. The test passes by not crashing.
TEST_F(PileTest, ThumbnailForAGonePileIsDropped) {
  auto local = std::make_unique<Pile>(thumbnails.source());
  local->add(item("/a.png"));
  local.reset();
  thumbnails.deliver(0);
  SUCCEED();
}

}  // namespace
}  // namespace velquin

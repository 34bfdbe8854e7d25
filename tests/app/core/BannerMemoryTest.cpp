// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/core/BannerMemory.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;

// A fixed instant. Every time in these tests is an offset from it.
const Date noon = Date(Seconds(1797076800.0));
// The server name that records are kept under.
const std::string server = ":1.7";

class BannerMemoryTest : public ::testing::Test {
 protected:
  // The file name is converted with QFile::encodeName into the local 8-bit form for
  // std::filesystem.
  fs::path file() const { return fs::path(QFile::encodeName(folder_.filePath("banners.json")).toStdString()); }
  QTemporaryDir folder_;
  double retention_ = 3600;
  // Retention is read through this callback on each query, so changing `retention_` takes effect
  // on a BannerMemory that already exists.
  std::function<double()> retention = [this] { return retention_; };
};

// Records persist across instances. A record is valid only while the age stays below the
// retention: 3599 s after posting it is found, 3600 s after it is gone. The paths include a
// non-UTF-8 byte and a newline to check they survive the file.
TEST_F(BannerMemoryTest, ARecordOutlivesItsWriterUntilForgottenOrPastTheRetention) {
  const std::vector<fs::path> copies{"/home/a/caf\xe9_r.txt", "/home/a/line\nfeed_r.txt"};
  BannerMemory(file(), retention).remember(server, 7, copies, noon);
  BannerMemory later(file(), retention);
  EXPECT_EQ(later.copies(server, 7, noon + Seconds(3599)), copies);
  EXPECT_EQ(later.copies(server, 7, noon + Seconds(3600)), std::nullopt);
  EXPECT_EQ(later.copies(server, 8, noon), std::nullopt);
  // Lowering the retention to 60 s hides the record at +60 s on the same instance.
  retention_ = 60;
  EXPECT_EQ(later.copies(server, 7, noon + Seconds(60)), std::nullopt);
  retention_ = 3600;
  later.remember(server, 9, {"/tmp/b_r.png"}, noon + Seconds(10));
  later.forget(server, 7, noon + Seconds(20));
  EXPECT_EQ(later.copies(server, 7, noon + Seconds(20)), std::nullopt);
  EXPECT_EQ(later.copies(server, 9, noon + Seconds(20)), (std::vector<fs::path>{"/tmp/b_r.png"}));
}

// Id 1 plus maximumRecords newer records is one too many, so the oldest, id 1, is dropped. One
// more record then drops id 2, the oldest left.
TEST_F(BannerMemoryTest, OldRecordsAreDroppedAndTheNewestKept) {
  BannerMemory memory(file(), retention);
  memory.remember(server, 1, {"/tmp/old_r.png"}, noon);
  for (std::uint32_t id = 2; id < 2 + BannerMemory::maximumRecords; ++id) {
    memory.remember(server, id, {"/tmp/new_r.png"}, noon + Seconds(3600));
  }
  EXPECT_EQ(memory.copies(server, 1, noon), std::nullopt);
  EXPECT_TRUE(memory.copies(server, 2, noon + Seconds(3600)).has_value());
  memory.remember(server, 500, {"/tmp/newest_r.png"}, noon + Seconds(3600));
  EXPECT_EQ(memory.copies(server, 2, noon + Seconds(3600)), std::nullopt);
  EXPECT_TRUE(memory.copies(server, 500, noon + Seconds(3600)).has_value());
}

// A missing file, text that is not JSON, and entries with a negative id, a text id or a bare
// number all yield nothing. A remember afterwards still works.
TEST_F(BannerMemoryTest, AMissingOrDamagedFileHoldsNothing) {
  BannerMemory memory(file(), retention);
  EXPECT_EQ(memory.copies(server, 1, noon), std::nullopt);
  for (const QByteArray& bytes : {QByteArray("not json"), QByteArray("{\"banners\":[{\"id\":-3},{\"id\":\"x\"},7]}")}) {
    QFile out(folder_.filePath("banners.json"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    EXPECT_EQ(memory.copies(server, 1, noon), std::nullopt);
  }
  memory.remember(server, 1, {"/tmp/a_r.png"}, noon);
  EXPECT_TRUE(memory.copies(server, 1, noon).has_value());
}

// Ids belong to the server that gave them: one started since numbers its
// banners from 1 again, and a record without a server (from an older file)
// belongs to none.
TEST_F(BannerMemoryTest, AnIdIsKnownOnlyForTheServerThatGaveIt) {
  // The same id under another server, or under an empty server, is a different record.
  BannerMemory memory(file(), retention);
  memory.remember(server, 1, {"/tmp/a_r.png"}, noon);
  EXPECT_EQ(memory.copies(":1.42", 1, noon), std::nullopt);
  EXPECT_EQ(memory.copies("", 1, noon), std::nullopt);
  // Forgetting under another server leaves this server's record in place.
  memory.forget(":1.42", 1, noon);
  memory.remember(":1.42", 1, {"/tmp/b_r.png"}, noon);
  EXPECT_EQ(memory.copies(server, 1, noon), (std::vector<fs::path>{"/tmp/a_r.png"}));
  EXPECT_EQ(memory.copies(":1.42", 1, noon), (std::vector<fs::path>{"/tmp/b_r.png"}));

  // A record with no server field matches no server, not even the empty one.
  QFile out(folder_.filePath("banners.json"));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(R"({"banners":[{"id":1,"posted":1797076800,"copies":["L3RtcC9hX3IucG5n"]}]})");
  out.close();
  EXPECT_EQ(memory.copies(server, 1, noon), std::nullopt);
  EXPECT_EQ(memory.copies("", 1, noon), std::nullopt);
}

}  // namespace
}  // namespace velquin

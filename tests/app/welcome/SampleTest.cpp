// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/welcome/Sample.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/app/core/support/CoreTestSupport.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnvironment;

// Reads the whole file in binary mode so embedded NUL bytes are compared too.
std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Returns only file names, sorted, so comparisons do not depend on directory iteration order.
std::vector<fs::path> entriesOf(const fs::path& folder) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// XDG_DATA_HOME points into the temporary folder, so the sample folder resolves to
// data/Velquin/Sample under it; every test starts with a resource file to copy.
class SampleTest : public ::testing::Test {
 protected:
  SampleTest()
      : dataHome_("XDG_DATA_HOME", (root() / "data").c_str()) {
    test::ensureCoreApplication();
    // The explicit length of 23 keeps the NUL byte and the tail after it, which a plain C string
    // would cut off.
    writeFile(resource(), std::string("\x89PNG invoice bytes\0tail", 23));
  }

  fs::path root() const { return dir_.path().toStdString(); }
  fs::path resource() const { return root() / "resource.png"; }
  fs::path folder() const { return root() / "data" / "Velquin" / "Sample"; }
  fs::path copy() const { return folder() / sampleFileName; }

  QTemporaryDir dir_;
  ScopedEnvironment dataHome_;
  RecordingFileRevealer revealer_;
};

// sampleFolder must resolve from XDG_DATA_HOME to data/Velquin/Sample.
TEST_F(SampleTest, FolderIsBesideTheRedactedCopies) { EXPECT_EQ(sampleFolder(), folder()); }

// Two calls leave a single byte-for-byte copy and reveal it each time; the second reveal names
// only the copy.
TEST_F(SampleTest, TwoCallsLeaveOneIdenticalCopyAndRevealIt) {
  prepareSample(resource(), std::nullopt, revealer_);
  prepareSample(resource(), std::nullopt, revealer_);
  EXPECT_EQ(entriesOf(folder()), std::vector<fs::path>{sampleFileName});
  EXPECT_EQ(contentsOf(copy()), contentsOf(resource()));
  ASSERT_EQ(revealer_.calls().size(), 2u);
  EXPECT_EQ(revealer_.calls()[1], std::vector<fs::path>{copy()});
}

// A nested folder, a leftover file and a user-edited copy are all cleared or overwritten by the
// next preparation.
TEST_F(SampleTest, OtherFilesInTheFolderGo) {
  fs::create_directories(folder() / "nested");
  writeFile(folder() / "old.txt", "old");
  writeFile(copy(), "edited by the user");
  prepareSample(resource(), std::nullopt, revealer_);
  EXPECT_EQ(entriesOf(folder()), std::vector<fs::path>{sampleFileName});
  EXPECT_EQ(contentsOf(copy()), contentsOf(resource()));
}

// When the output folder resolves to the sample folder, including spellings with . or sub/.., the
// user's redacted file survives and only the sample copy is refreshed.
TEST_F(SampleTest, OutputFolderAtOrInsideTheSampleFolderKeepsTheUsersCopies) {
  for (const fs::path& output : {folder(), folder() / ".", folder() / "sub" / ".."}) {
    SCOPED_TRACE(output);
    fs::create_directories(folder());
    writeFile(folder() / "contract_r.pdf", "redacted");
    writeFile(copy(), "stale");
    prepareSample(resource(), output, revealer_);
    EXPECT_EQ(contentsOf(folder() / "contract_r.pdf"), "redacted");
    EXPECT_EQ(contentsOf(copy()), contentsOf(resource()));
    // entriesOf sorts, so the capitalised sample name sorts before contract_r.pdf.
    EXPECT_EQ(entriesOf(folder()), (std::vector<fs::path>{"Velquin sample.png", "contract_r.pdf"}));
  }
  // An output folder nested inside the sample folder also keeps its contents.
  fs::create_directories(folder() / "Inside");
  writeFile(folder() / "Inside" / "kept.pdf", "kept");
  prepareSample(resource(), folder() / "Inside", revealer_);
  EXPECT_EQ(contentsOf(folder() / "Inside" / "kept.pdf"), "kept");
}

// Any other output folder gives no protection, so the redacted file in the sample folder is
// cleared.
TEST_F(SampleTest, OutputFolderElsewhereStillGetsAFreshFolder) {
  fs::create_directories(folder());
  writeFile(folder() / "contract_r.pdf", "redacted");
  prepareSample(resource(), root() / "Samples", revealer_);
  EXPECT_EQ(entriesOf(folder()), std::vector<fs::path>{sampleFileName});
}

// A symlink at the folder path is replaced by a real directory rather than followed, so the link
// target's files stay.
TEST_F(SampleTest, SymlinkedFolderIsReplacedAndItsTargetKept) {
  const fs::path target = root() / "elsewhere";
  fs::create_directories(target);
  writeFile(target / "precious.txt", "precious");
  fs::create_directories(folder().parent_path());
  fs::create_directory_symlink(target, folder());
  prepareSample(resource(), std::nullopt, revealer_);
  EXPECT_FALSE(fs::is_symlink(folder()));
  EXPECT_EQ(entriesOf(folder()), std::vector<fs::path>{sampleFileName});
  EXPECT_EQ(entriesOf(target), std::vector<fs::path>{"precious.txt"});
}

// A missing resource throws SampleError with ENOENT before the folder is touched, and nothing is
// revealed.
TEST_F(SampleTest, MissingResourceChangesNothing) {
  fs::create_directories(folder());
  writeFile(folder() / "old.txt", "old");
  try {
    prepareSample(root() / "missing.png", std::nullopt, revealer_);
    FAIL() << "no error";
  } catch (const SampleError& error) {
    EXPECT_EQ(error.code(), ENOENT);
    // what() carries only the system text; the caller adds the prefix.
    EXPECT_EQ(std::string("Couldn't prepare the sample: ") + error.what(),
              "Couldn't prepare the sample: No such file or directory");
  }
  EXPECT_EQ(entriesOf(folder()), std::vector<fs::path>{"old.txt"});
  EXPECT_TRUE(revealer_.calls().empty());
}

// With Velquin as a plain file, creating the folder fails with ENOTDIR and the file is left as it
// was.
TEST_F(SampleTest, ParentThatIsAFileGivesItsSystemText) {
  fs::create_directories(root() / "data");
  writeFile(root() / "data" / "Velquin", "a file");
  try {
    prepareSample(resource(), std::nullopt, revealer_);
    FAIL() << "no error";
  } catch (const SampleError& error) {
    EXPECT_EQ(error.code(), ENOTDIR);
    EXPECT_STREQ(error.what(), "Not a directory");
  }
  EXPECT_EQ(contentsOf(root() / "data" / "Velquin"), "a file");
  EXPECT_TRUE(revealer_.calls().empty());
}

// isSampleFile resolves links and dot segments before comparing; the folder itself, the sibling
// folder Samples and the same name elsewhere do not count.
TEST_F(SampleTest, IsSampleFileFollowsLinksAndDots) {
  fs::create_directories(folder());
  writeFile(copy(), "x");
  fs::create_directory_symlink(folder(), root() / "link");
  fs::create_directories(root() / "data" / "Velquin" / "Samples");
  const struct {
    fs::path path;
    bool inside;
  } cases[] = {
      {copy(), true},
      {root() / "link" / sampleFileName, true},
      {folder() / "." / sampleFileName, true},
      {folder() / ".." / "Sample" / sampleFileName, true},
      {folder(), false},
      {root() / "data" / "Velquin" / "Samples" / "x", false},
      {root() / sampleFileName, false},
  };
  for (const auto& c : cases) EXPECT_EQ(isSampleFile(c.path), c.inside) << c.path;
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// phone-precision over a folder of documentation texts made here: it reads the
// gzip and plain texts it looks for by name, prints each phone detection with its
// class and place, and with --compare lists what an earlier run found and this
// one does not.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "support/CommandRun.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;

const std::string kTool = std::string(VELQUIN_BUILD_DIR) + "/tests/tools/phone-precision/phone-precision";

using ToolRun = testing::CommandRun;

// The tool path is wrapped in single quotes for the shell. Arguments go in as written, so each
// caller quotes its own paths.
ToolRun runTool(const std::string& arguments) { return testing::runCommand("'" + kTool + "' " + arguments); }

void write(const fs::path& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

class PhonePrecisionTool : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velquin-phone-precision-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the buffer in place, which is why the string's own data is
    // passed and the same string then becomes the root.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    fs::create_directories(root_ / "pkg");
    write(root_ / "pkg" / "changelog.Debian", kChangelog);
    // gzip replaces changelog.Debian with changelog.Debian.gz, and -n keeps the original name and
    // time out of its header.
    ASSERT_EQ(std::system(("gzip -n '" + (root_ / "pkg" / "changelog.Debian").string() + "'").c_str()), 0);
    write(root_ / "pkg" / "README", kReadme);
    write(root_ / "pkg" / "copyright", "Tel. 06 8765 4321\n");
  }
  void TearDown() override { fs::remove_all(root_); }

  static constexpr const char* kChangelog =
      "pkg (0.99.30-4.1) unstable; urgency=medium\n\n  * Upload.\n\n"
      " -- Jane Doe <jane@example.org>  Mon, 07 Mar 2022 10:00:07 -0700\n";
  static constexpr const char* kReadme = "Call\t02 1234 5678 or write to Boston, MA 02110-1301.\n";
  fs::path root_;
};

TEST_F(PhonePrecisionTool, PrintsEachPhoneWithItsPlaceAndTheCounts) {
  const ToolRun run = runTool("--root '" + root_.string() + "'");
  EXPECT_EQ(run.exitStatus, 0);
  const std::string bytes = std::to_string(std::string(kChangelog).size() + std::string(kReadme).size());
  EXPECT_EQ(run.output, "other\t" + (root_ / "pkg" / "README").string() +
                            ":1:6\t02 1234 5678\tCall 02 1234 5678 or write to Boston, MA 02110-1301.\n"
                            "# files: 2, bytes: " + bytes + "\n"
                            "# phone detections: 1\n# time-offset: 0\n# version: 0\n# zip-code: 0\n# other: 1\n");
}

TEST_F(PhonePrecisionTool, ComparesWithAnEarlierRun) {
  const std::string changelog = (root_ / "pkg" / "changelog.Debian.gz").string();
  const std::string readme = (root_ / "pkg" / "README").string();
  // The earlier run lists three detections. This run still finds the README number at 1:6, so the
  // other two come back as lost with their class counts, and nothing is new.
  const std::string earlierRun =
      "time-offset\t" + changelog + ":5:63\t07 -0700\t -- Jane Doe\n"
      "other\t" + readme + ":1:6\t02 1234 5678\tCall 02 1234 5678\n"
      "other\t" + readme + ":9:1\t333 1234567\tgone\n"
      "# phone detections: 3\n";
  write(root_ / "earlier.txt", earlierRun);
  const ToolRun run = runTool("--root '" + (root_ / "pkg").string() + "' --compare '" +
                              (root_ / "earlier.txt").string() + "'");
  EXPECT_EQ(run.exitStatus, 0);
  const std::string difference =
      "lost\ttime-offset\t" + changelog + ":5:63\t07 -0700\t -- Jane Doe\n"
      "lost\tother\t" + readme + ":9:1\t333 1234567\tgone\n"
      "# lost phone detections: 2\n# lost time-offset: 1\n# lost version: 0\n# lost zip-code: 0\n"
      "# lost other: 1\n"
      "# new phone detections: 0\n# new time-offset: 0\n# new version: 0\n# new zip-code: 0\n# new other: 0\n";
  // The output starts with this run's own listing, so only its tail is compared. The size check
  // keeps the subtraction for substr from wrapping around.
  ASSERT_GE(run.output.size(), difference.size());
  EXPECT_EQ(run.output.substr(run.output.size() - difference.size()), difference);
}

TEST_F(PhonePrecisionTool, AMissingFolderOrEarlierRunExitsWithTwo) {
  // A missing root or a missing earlier run gives exit status 2; error text goes to /dev/null.
  EXPECT_EQ(runTool("--root '" + (root_ / "missing").string() + "' 2>/dev/null").exitStatus, 2);
  EXPECT_EQ(runTool("--root '" + root_.string() + "' --compare '" + (root_ / "missing").string() + "' 2>/dev/null")
                .exitStatus,
            2);
}

}  // namespace
}  // namespace velquin

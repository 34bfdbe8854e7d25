// SPDX-License-Identifier: GPL-3.0-or-later
// detect-probe over realistic texts gives exactly the reviewed JSON lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/CommandRun.h"
#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

// VELQUIN_FIXTURES and VELQUIN_BUILD_DIR are compile-time paths. Each fixture is a .txt input
// paired with a .expected.jsonl output.
const std::filesystem::path kFixtures = std::filesystem::path(VELQUIN_FIXTURES) / "detection";
// The path of the built detect-probe tool under test.
const std::string kProbe = std::string(VELQUIN_BUILD_DIR) + "/tests/tools/detect-probe/detect-probe";

using ProbeRun = testing::CommandRun;

// The probe path is single-quoted for the shell; arguments pass verbatim, so callers quote their
// own paths and may add redirections such as "< file" or "2>&1".
ProbeRun runProbe(const std::string& arguments) { return testing::runCommand("'" + kProbe + "' " + arguments); }

// Reads in binary mode so expected output compares byte for byte, line endings included.
std::string contentsOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

// Owns a uniquely named file under /tmp holding the given bytes and removes it on destruction.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& contents) {
    // mkstemp replaces the XXXXXX in place, so the template must be a writable array.
    char name[] = "/tmp/velquin-detect-probe-XXXXXX";
    const int descriptor = mkstemp(name);
    path_ = name;
    if (descriptor >= 0) {
      const ssize_t written = write(descriptor, contents.data(), contents.size());
      // A short write fails the test instead of leaving a truncated input unnoticed.
      EXPECT_EQ(written, static_cast<ssize_t>(contents.size()));
      close(descriptor);
    }
  }
  ~TemporaryFile() { std::filesystem::remove(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Each fixture must exit with status 0 and print exactly its expected JSON lines.
TEST(DetectProbeGolden, FixturesGiveTheReviewedDetections) {
  const char* fixtures[] = {"bank-transfer-email", "iban-edges",    "look-alikes",
                            "card-sheet",          "it-ticket",     "tab-separated",
                            "changelog-and-mail"};
  for (const char* fixture : fixtures) {
    const ProbeRun run = runProbe("'" + (kFixtures / (std::string(fixture) + ".txt")).string() + "'");
    EXPECT_EQ(run.exitStatus, 0) << fixture;
    EXPECT_EQ(run.output, contentsOf(kFixtures / (std::string(fixture) + ".expected.jsonl"))) << fixture;
  }
}

// "-" makes the probe read standard input; the output must equal that from reading the file
// directly.
TEST(DetectProbeGolden, ReadsStandardInput) {
  const ProbeRun run = runProbe("- < '" + (kFixtures / "tab-separated.txt").string() + "'");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, contentsOf(kFixtures / "tab-separated.expected.jsonl"));
}

// One expected line for `value`, found at its first place in `text` at or after `from`.
std::string expectedLine(const std::string& text, const std::string& value, std::size_t from = 0) {
  // from counts UTF-8 bytes, so the prefix is converted to learn its UTF-16 length before
  // searching; lo is thus a UTF-16 offset.
  const std::u16string wide = testing::utf16(text);
  const std::size_t lo = wide.find(testing::utf16(value), testing::utf16(text.substr(0, from)).size());
  EXPECT_NE(lo, std::u16string::npos) << value;
  std::string escaped;
  // Escapes newline, quote and backslash, as JSON needs for the values here; the private key block
  // contains newlines. hi is lo plus the value's UTF-16 length.
  for (char c : value) {
    if (c == '\n') escaped += "\\n";
    else if (c == '"' || c == '\\') escaped += std::string("\\") + c;
    else escaped.push_back(c);
  }
  return "{\"category\":\"secret\",\"lo\":" + std::to_string(lo) + ",\"hi\":" +
         std::to_string(lo + testing::utf16(value).size()) + ",\"value\":\"" + escaped + "\"}\n";
}

TEST(DetectProbeGolden, DeveloperNotes) {
  // Every credential is assembled from pieces, in the input and in the expectation.
  const std::string openAi = std::string("sk") + "-proj-" + "Xy7Qa2Lm9Pz4Rt6Vb1Nc";
  const std::string stripe = std::string("sk_") + "test_" + "4eC39HqLyjWDarjtT1zdp7dc";
  const std::string github = std::string("gh") + "p_" + "R2d2C3poBb8Yoda9Luke4Leia7Han1Solo6Xw";
  const std::string githubPat = std::string("github_") + "pat_" + "11AAAAAAA0bbbbbbbbbb_cccc";
  const std::string aws = std::string("AK") + "IA" + "IOSFODNN7EXAMPLE";
  const std::string slack = std::string("xo") + "xb-" + "123456789012-abcdefghij";
  const std::string google = std::string("AI") + "za" + "SyDdI0hCZtE6vySjMm-WEfRq3CPzqKqqsHI";
  const std::string jwt = std::string("eyJ") + "hbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9" + ".eyJ" +
                          "zdWIiOiIxMjM0NTY3ODkwIiwibmFtZSI6IkpvaG4gRG9lIn0" + "." +
                          "SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_adQssw5c";
  const std::string cookie = std::string("Zq8") + "Lw3Nv7Kp2Xr9Tb4Hm6Yc1Fd5";
  const std::string privateBlock = std::string("-----BEG") + "IN EC PRIVATE KEY-----\n" +
                                   "MHcCAQEEIIrYSSNQFaA2Hwf1duRSxKtLYX5CB04fSeQ6tF1aY/PuoAoGCCqGSM49\n" +
                                   "AwEHoUQDQgAEPR3tU2Fj/Ak1NQpLkEzPfUB8sM1WzBPKz0SWNoVmEoEFsP5Nbg==\n" +
                                   "-----EN" + "D EC PRIVATE KEY-----";
  // A public key is no secret; its one base64 line is too repetitive to pass as random.
  const std::string publicBlock = std::string("-----BEG") + "IN PUBLIC KEY-----\n" +
                                  "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAE\n" + "-----EN" + "D PUBLIC KEY-----";

  // The en dash in the first line is three UTF-8 bytes but one UTF-16 unit, so every later offset
  // differs from its byte offset.
  const std::string notes =
      "Note di sviluppo \xE2\x80\x93 ambiente di staging\n\n"
      "OPENAI_API_KEY=" + openAi + "\n"
      "stripe: " + stripe + "\n"
      "export GITHUB_TOKEN=" + github + "\n"
      "fine-grained: " + githubPat + "\n"
      "aws_access_key_id = " + aws + "\n"
      "SLACK_BOT_TOKEN=\"" + slack + "\"\n"
      "maps key: " + google + "\n"
      "Authorization: Bearer " + jwt + "\n"
      "Cookie: session=" + cookie + "; Path=/\n\n" +
      privateBlock + "\n\n" + publicBlock + "\n\n"
      "Not secrets: build 20240312-1, commit 3f9c2a1, d41d8cd98f00b204e9800998ecf8427e,\n"
      "123e4567-e89b-12d3-a456-426614174000, AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA, see docs/api/v2/users\n";

  // Expected lines follow the order of the values in the notes. The public key block and every
  // item on the last two lines must produce no line.
  const std::string expected = expectedLine(notes, openAi) + expectedLine(notes, stripe) +
                               expectedLine(notes, github) + expectedLine(notes, githubPat) +
                               expectedLine(notes, aws) + expectedLine(notes, slack) +
                               expectedLine(notes, google) + expectedLine(notes, jwt) +
                               expectedLine(notes, cookie) + expectedLine(notes, privateBlock);
  const TemporaryFile file(notes);
  const ProbeRun run = runProbe("'" + file.path() + "'");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, expected);
}

// A missing file and a directory both give exit status 2 and a message naming the path and the
// system error; 2>&1 puts stderr in the captured output.
TEST(DetectProbeGolden, UnreadableFileExitsWithTwo) {
  const ProbeRun missing = runProbe("/nonexistent/velquin-input.txt 2>&1");
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_EQ(missing.output, "detect-probe: cannot read /nonexistent/velquin-input.txt: No such file or directory\n");
  const ProbeRun directory = runProbe("/tmp 2>&1");
  EXPECT_EQ(directory.exitStatus, 2);
  EXPECT_EQ(directory.output, "detect-probe: cannot read /tmp: Is a directory\n");
}

TEST(DetectProbeGolden, InvalidUtf8BecomesReplacementCharacters) {
  // "\xFF" and a truncated sequence each become one U+FFFD; offsets count them.
  const TemporaryFile file(std::string("\xFF\xE2\x82 mario@example.it \xC3\xA8\n"));
  const ProbeRun run = runProbe("'" + file.path() + "'");
  EXPECT_EQ(run.exitStatus, 0);
  // The two replacement characters and the space take offsets 0, 1 and 2, so the 16-unit address
  // spans 3..19.
  EXPECT_EQ(run.output, "{\"category\":\"email\",\"lo\":3,\"hi\":19,\"value\":\"mario@example.it\"}\n");
}

}  // namespace
}  // namespace velquin

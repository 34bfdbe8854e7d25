// SPDX-License-Identifier: GPL-3.0-or-later
// A workbook whose archive declares 64 GiB of pictures in a few kilobytes must be
// refused before anything that large is allocated: the reading and the redaction run
// in a child process limited to 3 GiB of address space.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "library/documents/AnalysisError.h"
#include "library/office/SpreadsheetReading.h"
#include "library/redaction/SpreadsheetRedaction.h"
#include "tests/office/support/WorkbookParts.h"

namespace velquin {
namespace {

using namespace testing_support;

std::uint32_t readUInt32(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

std::uint16_t readUInt16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// A real workbook plus sixteen pictures of 1 MiB of zeros whose central-directory
// entries declare 0xFFFFFFF0 bytes each.
std::filesystem::path writeBomb(const ScratchFolder& folder) {
  auto parts = workbookParts({{"S", "<row><c><v>1</v></c></row>"}});
  for (int i = 0; i < 16; ++i) parts.push_back({"xl/media/bomb" + std::to_string(i) + ".png", std::string(1 << 20, '\0')});
  const auto path = folder.zip("bomb.xlsx", parts);
  std::string bytes = readFile(path);
  const std::size_t end = bytes.size() - 22;
  const std::size_t count = readUInt16(bytes, end + 10);
  std::size_t header = readUInt32(bytes, end + 16);
  std::uint64_t declared = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t nameLength = readUInt16(bytes, header + 28);
    const std::string name = bytes.substr(header + 46, nameLength);
    if (name.starts_with("xl/media/bomb")) {
      for (int b = 0; b < 4; ++b) bytes[header + 24 + b] = static_cast<char>(b == 0 ? 0xF0 : 0xFF);
    }
    declared += readUInt32(bytes, header + 24);
    header += 46 + nameLength + readUInt16(bytes, header + 30) + readUInt16(bytes, header + 32);
  }
  EXPECT_GT(declared, std::uint64_t{64} * 1000 * 1000 * 1000);
  writeFile(path, bytes);
  return path;
}

TEST(SpreadsheetZipBomb, RefusedWithinThreeGibibytesAndNothingWritten) {
  ScratchFolder folder;
  const auto bomb = writeBomb(folder);
  const auto output = folder.path("copy.xlsx");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The sanitizers reserve terabytes of address space for themselves; there the
    // refusal is still checked, without the limit.
#if !defined(__SANITIZE_ADDRESS__)
    const rlimit limit{std::uint64_t{3} << 30, std::uint64_t{3} << 30};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(10);
#endif
    int failures = 0;
    try {
      Spreadsheet::read(bomb);
      failures |= 1;
    } catch (const AnalysisError& error) {
      if (error.errorCase() != AnalysisError::Case::tooLarge) failures |= 1;
    } catch (...) {
      failures |= 1;
    }
    AnalyzedDocument document;
    document.url = bomb;
    document.kind = SupportedFileKind::spreadsheet;
    document.pages.push_back(AnalyzedPage{0, QStringLiteral("S"), {0, 0}, TextSource::cells, QStringLiteral("1"), {}});
    try {
      Spreadsheet::redact(document, {}, output);
      failures |= 2;
    } catch (const AnalysisError& error) {
      if (error.errorCase() != AnalysisError::Case::tooLarge) failures |= 2;
    } catch (...) {
      failures |= 2;
    }
    if (std::filesystem::exists(output)) failures |= 4;
    _exit(failures);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died from signal " << WTERMSIG(status);
  const int failures = WEXITSTATUS(status);
  EXPECT_EQ(failures & 1, 0) << "Spreadsheet::read did not give tooLarge";
  EXPECT_EQ(failures & 2, 0) << "Spreadsheet::redact did not give tooLarge";
  EXPECT_EQ(failures & 4, 0) << "a copy was written";
  EXPECT_NE(failures, 10) << "the address-space limit could not be set";
}

}  // namespace
}  // namespace velquin

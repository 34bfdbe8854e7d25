// SPDX-License-Identifier: GPL-3.0-or-later
// The real workbooks shipped by the Debian packages r-cran-readxl, r-cran-openxlsx
// and r-cran-officer, fetched once per build tree by scripts/fetch-test-workbooks,
// and a way to run the command-line tools that check them.
#pragma once

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velquin::testing_support {

// Every .xlsx of the three packages by file name, or an empty map after a failure
// that the calling test reports.
inline const std::map<std::string, std::filesystem::path>& debianWorkbooks() {
  static const std::map<std::string, std::filesystem::path> workbooks = [] {
    std::map<std::string, std::filesystem::path> found;
    const std::filesystem::path root = std::filesystem::path(VELQUIN_FIXTURES).parent_path().parent_path();
    const std::filesystem::path destination = std::filesystem::path(VELQUIN_BUILD_DIR) / "test-workbooks";
    QProcess fetch;
    fetch.setProcessChannelMode(QProcess::ForwardedChannels);
    fetch.start("bash", {QString::fromStdString((root / "scripts/fetch-test-workbooks").string()),
                         QString::fromStdString(destination.string())});
    if (!fetch.waitForFinished(600000) || fetch.exitStatus() != QProcess::NormalExit || fetch.exitCode() != 0) {
      return found;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(destination / "root")) {
      if (entry.is_regular_file() && entry.path().extension() == ".xlsx") found[entry.path().filename().string()] = entry.path();
    }
    return found;
  }();
  return workbooks;
}

// Fails the calling test with a clear message when the workbooks could not be had.
#define VELQUIN_REQUIRE_DEBIAN_WORKBOOKS()                                                              \
  ASSERT_GE(::velquin::testing_support::debianWorkbooks().size(), 19u)                                  \
      << "the workbooks of r-cran-readxl, r-cran-openxlsx and r-cran-officer could not be fetched; "   \
         "run scripts/fetch-test-workbooks " VELQUIN_BUILD_DIR "/test-workbooks to see why"

struct ToolResult {
  int exitCode = -1;
  std::string output;  // standard output and error together
};

inline ToolResult runTool(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForStarted(60000)) return {-1, "cannot start " + program.toStdString()};
  if (!input.isEmpty()) process.write(input);
  process.closeWriteChannel();
  if (!process.waitForFinished(300000)) return {-1, program.toStdString() + " did not finish"};
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll().toStdString()};
}

}  // namespace velquin::testing_support

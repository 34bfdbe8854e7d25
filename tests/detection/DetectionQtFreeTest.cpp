// SPDX-License-Identifier: GPL-3.0-or-later
// The detection library stays free of Qt: no source includes a Qt header and its
// build file links no Qt target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

// Resolved from the fixtures folder passed in as VELQUIN_FIXTURES by going up two levels, so
// moving either folder breaks both scanning tests below.
const std::filesystem::path kDetectionFolder =
    std::filesystem::path(VELQUIN_FIXTURES) / ".." / ".." / "library" / "detection";

// Reads the whole file through its stream buffer; a file that cannot be opened gives an empty
// string rather than an error.
std::string contentsOf(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

TEST(DetectionQtFree, NoSourceIncludesAQtHeader) {
  // <QString>, "QtCore/qglobal.h", <qstring.h>, <QtWidgets> ...
  const std::regex qtInclude(R"(^\s*#\s*include\s*[<"](Q[A-Za-z]|q[a-z]+\.h|Qt|qt))");
  int sources = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kDetectionFolder)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".h" && extension != ".cpp") continue;
    ++sources;
    std::istringstream lines(contentsOf(entry.path()));
    std::string line;
    while (std::getline(lines, line)) {
      EXPECT_FALSE(std::regex_search(line, qtInclude)) << entry.path() << ": " << line;
    }
  }
  // Guards against a wrong or nearly empty folder, where no line would be checked and the test
  // would pass without scanning anything.
  EXPECT_GT(sources, 10);
}

TEST(DetectionQtFree, PatternRecognisesQtIncludes) {
  // Must stay identical to the pattern in the scan test, since these lines check that pattern on
  // known examples.
  const std::regex qtInclude(R"(^\s*#\s*include\s*[<"](Q[A-Za-z]|q[a-z]+\.h|Qt|qt))");
  for (const char* line : {"#include <QString>", "#include \"QtCore/qglobal.h\"", "  #  include <qstring.h>",
                           "#include <QtWidgets>"}) {
    EXPECT_TRUE(std::regex_search(std::string(line), qtInclude)) << line;
  }
  for (const char* line : {"#include <unicode/regex.h>", "#include \"library/detection/Detection.h\"",
                           "// #include <QString> in a comment is no include"}) {
    EXPECT_FALSE(std::regex_search(std::string(line), qtInclude)) << line;
  }
}

TEST(DetectionQtFree, BuildFileLinksNoQt) {
  const std::string build = contentsOf(kDetectionFolder / "CMakeLists.txt");
  // Asserted first so that an unread or wrong build file stops the test before the two absence
  // checks pass on an empty string.
  ASSERT_NE(build.find("velquin_library(detection"), std::string::npos);
  EXPECT_EQ(build.find("Qt6::"), std::string::npos);
  EXPECT_EQ(build.find("Qt::"), std::string::npos);
}

}  // namespace

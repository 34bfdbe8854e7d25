// SPDX-License-Identifier: GPL-3.0-or-later
// Opening copies in LibreOffice headless, with a profile that recalculates every
// formula of a workbook on load, to see what a user opening the copy sees.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velquin::testing_support {

inline bool hasTool(const char* name) {
  return std::system((std::string("command -v ") + name + " > /dev/null").c_str()) == 0;
}

inline std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Converts `files` with one start of LibreOffice into `outdir` with the filter
// `format` ("csv", "pdf", or a filter with options); the profile lives in `profile`.
// False when LibreOffice failed.
inline bool convertRecalculated(const std::filesystem::path& profile, const std::string& format,
                                const std::filesystem::path& outdir, const std::vector<std::filesystem::path>& files) {
  std::filesystem::create_directories(profile / "user");
  std::ofstream(profile / "user" / "registrymodifications.xcu")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
         "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"OOXMLRecalcMode\" oor:op=\"fuse\">"
         "<value>0</value></prop></item></oor:items>\n";
  std::string command = "timeout 300 soffice -env:UserInstallation=file://" + profile.string() +
                        " --headless --convert-to '" + format + "' --outdir " + outdir.string();
  for (const auto& file : files) command += " " + file.string();
  return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
}

}  // namespace velquin::testing_support

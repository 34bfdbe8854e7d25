// SPDX-License-Identifier: GPL-3.0-or-later
// The X tools the window tests drive a real X server with, as a user would:
// run(command) gives a shell command's standard output, xdotool(arguments) runs
// xdotool and tells whether it succeeded, and serverGeometry(window) is the
// window's position and size as the X server reports them (xwininfo; -1 for a
// field it did not print).
#pragma once

#include <QRect>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace velquin::test {

inline std::string run(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  if (pipe) ::pclose(pipe);
  return output;
}

inline bool xdotool(const std::string& arguments) {
  return std::system(("xdotool " + arguments).c_str()) == 0;
}

inline QRect serverGeometry(unsigned long window) {
  const std::string info = run("xwininfo -id " + std::to_string(window));
  const auto field = [&info](const std::string& name) {
    const std::size_t at = info.find(name);
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + name.size()));
  };
  return {field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"),
          field("Height:")};
}

}  // namespace velquin::test

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup/LaunchOptions.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace velquin {
namespace {

// Each option must match a whole argument. "--after-update" is accepted here although usageText
// does not list it.
constexpr std::array<std::pair<const char*, LaunchCommand>, 5> kOptions{{
    {"--settings", LaunchCommand::settings},
    {"--welcome", LaunchCommand::welcome},
    {"--check-for-updates", LaunchCommand::checkForUpdates},
    {"--quit", LaunchCommand::quit},
    {"--after-update", LaunchCommand::afterUpdate},
}};

bool isSet(const Environment& environment, const char* name) {
  // A variable that is present but empty counts as not set.
  const auto found = environment.find(name);
  return found != environment.end() && !found->second.empty();
}

}  // namespace

std::optional<LaunchCommand> parseCommand(const std::vector<std::string>& arguments) {
  // No arguments means a plain launch. Two or more are rejected, even two valid ones such as
  // "--settings --quit".
  if (arguments.empty()) return LaunchCommand::none;
  if (arguments.size() > 1) return std::nullopt;
  for (const auto& [option, command] : kOptions) {
    if (arguments.front() == option) return command;
  }
  return std::nullopt;
}

QString forwardedCommand(LaunchCommand command) {
  switch (command) {
    case LaunchCommand::settings:
      return QStringLiteral("settings");
    case LaunchCommand::welcome:
      return QStringLiteral("welcome");
    case LaunchCommand::checkForUpdates:
      return QStringLiteral("check-for-updates");
    case LaunchCommand::quit:
      return QStringLiteral("quit");
    // A plain launch or an after-update launch forwards "activate", which the running instance
    // treats like "settings".
    case LaunchCommand::none:
    case LaunchCommand::afterUpdate:
      break;
  }
  return QStringLiteral("activate");
}

const char* usageText() {
  return "Usage: velquin [--settings | --welcome | --check-for-updates | --quit]\n"
         "  --settings           open the settings window\n"
         "  --welcome            open the welcome window\n"
         "  --check-for-updates  look for a new version\n"
         "  --quit               end the running Velquin\n";
}

std::optional<std::string> platformChoice(const Environment& environment) {
  // Any QT_QPA_PLATFORM, even an empty one, leaves the choice to Qt. Only a session with both
  // displays set is steered to xcb.
  if (environment.contains("QT_QPA_PLATFORM")) return std::nullopt;
  if (isSet(environment, "WAYLAND_DISPLAY") && isSet(environment, "DISPLAY")) return "xcb";
  return std::nullopt;
}

bool hasDisplay(const Environment& environment) {
  // Unlike platformChoice, an empty QT_QPA_PLATFORM does not count here.
  return isSet(environment, "QT_QPA_PLATFORM") || isSet(environment, "DISPLAY") ||
         isSet(environment, "WAYLAND_DISPLAY");
}

Environment launchEnvironment() {
  Environment environment;
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    // Only these three variables are copied. Absent ones are left out, while empty ones are kept
    // so isSet and contains can tell the two apart.
    if (const char* value = std::getenv(name)) environment.emplace(name, value);
  }
  return environment;
}

}  // namespace velquin

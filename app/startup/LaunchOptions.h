// SPDX-License-Identifier: GPL-3.0-or-later
// What a launch asks for, decided from its arguments and environment before the
// application object exists. Pure functions, no side effects.
//
// parseCommand() takes the arguments after the program's name: none, or exactly
// one of "--settings", "--welcome", "--check-for-updates", "--quit" and
// "--after-update"; anything else is nothing (the caller prints usageText() to
// stderr and exits 2). forwardedCommand() is the text a later launch hands to the
// running instance: "activate" for no command and for "--after-update".
//
// platformChoice() answers "xcb" when both WAYLAND_DISPLAY and DISPLAY are set
// (non-empty) and QT_QPA_PLATFORM is not: under a Wayland session the notch runs
// through XWayland, since native Wayland cannot place or raise its windows or see
// drags. hasDisplay() is true when a Qt platform or a display is named.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QString>

namespace velquin {

enum class LaunchCommand { none, settings, welcome, checkForUpdates, quit, afterUpdate };

using Environment = std::map<std::string, std::string>;

std::optional<LaunchCommand> parseCommand(const std::vector<std::string>& arguments);
QString forwardedCommand(LaunchCommand command);
const char* usageText();

std::optional<std::string> platformChoice(const Environment& environment);
bool hasDisplay(const Environment& environment);

// The variables above as the process sees them.
Environment launchEnvironment();

}  // namespace velquin

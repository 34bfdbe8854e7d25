// SPDX-License-Identifier: GPL-3.0-or-later
// The shell's logging categories, defined once for the whole program.
//
// Each category carries the name the log is filtered by: "app" (start-up),
// "menu", "drag", "screenshots" (notch controller and screenshot watcher),
// "notch" (zones), "tray" and "updates". Lines of level info and above are
// enabled by default; debug lines (the design's info level) only when the
// category's rules turn them on (QT_LOGGING_RULES="notch.debug=true").
#pragma once

#include <QLoggingCategory>

namespace velquin {

const QLoggingCategory& lcApp();
const QLoggingCategory& lcMenu();
const QLoggingCategory& lcDrag();
const QLoggingCategory& lcScreenshots();
const QLoggingCategory& lcNotch();
const QLoggingCategory& lcTray();
const QLoggingCategory& lcUpdates();

// Timestamps with milliseconds from the wall clock, then category, level and text.
void installLogMessagePattern();

}  // namespace velquin

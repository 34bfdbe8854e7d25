// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/LogCategories.h"

namespace velquin {

// Info and above are on by default for every category; debug lines stay off until logging rules
// enable them.
Q_LOGGING_CATEGORY(lcApp, "app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMenu, "menu", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDrag, "drag", QtInfoMsg)
Q_LOGGING_CATEGORY(lcScreenshots, "screenshots", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNotch, "notch", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTray, "tray", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdates, "updates", QtInfoMsg)

void installLogMessagePattern() {
  // Levels are printed under the design's names: qCDebug lines read "info", qCInfo "default",
  // qCCritical "error" and fatal "fault", matching how Logger::write maps its levels.
  qSetMessagePattern(QStringLiteral(
      "%{time yyyy-MM-dd HH:mm:ss.zzz} %{category} "
      "%{if-debug}info%{endif}%{if-info}default%{endif}%{if-warning}warning%{endif}"
      "%{if-critical}error%{endif}%{if-fatal}fault%{endif}: %{message}"));
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a file name is one a desktop screenshot tool gives its captures.
//
// Recognised, with the extension png, jpg or jpeg, letters compared without case:
// - GNOME: "<prefix> YYYY-MM-DD HH-MM-SS.png" for each prefix of the rules (the
//   English "Screenshot from" and the locale's translation), with an optional
//   "-N" suffix, or " - N" as the older screenshot tool wrote it;
// - KDE: "Screenshot_YYYYMMDD_HHMMSS.png";
// - each Spectacle file-name template of the rules, whose %Y (four digits) and
//   %M %D %H %m %S (two digits each) stand for the date and time and whose other
//   characters are literal.
// Pure; nothing fails.
#pragma once

#include <QString>
#include <QStringList>

namespace velquin::ScreenshotNames {

struct Rules {
  QStringList gnomePrefixes;       // "Screenshot from", "Schermata del"
  QStringList spectacleTemplates;  // "Screenshot_%Y%M%D_%H%m%S"
};

bool matches(const QString& fileName, const Rules& rules);

}  // namespace velquin::ScreenshotNames

// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a file name is one a desktop screenshot tool gives its captures by
// default. The one table of those names is kToolNames in ScreenshotNames.cpp:
// - GNOME Shell and GNOME Screenshot: "<prefix> YYYY-MM-DD HH-MM-SS" for each GNOME
//   prefix of the rules (the English "Screenshot from" and the locale's
//   translation), with an optional "-N", or " - N" as the older tool wrote it;
// - KDE Spectacle: "Screenshot_YYYYMMDD_HHMMSS", optionally "-N";
// - Xfce Screenshooter: "<title>_YYYY-MM-DD_HH-MM-SS" for each Xfce title of the
//   rules (the default "Screenshot" and a configured title), optionally "-N";
// - scrot: "YYYY-MM-DD-HHMMSS_WxH_scrot", optionally "_NNN";
// - Flameshot, maim and shutter scripts: "YYYY-MM-DD_HH-MM", "YYYY-MM-DD_HH-MM-SS"
//   or "YYYY-MM-DD-HHMMSS", optionally "_N" (Flameshot saves JPEG when told to;
//   cameras and phones name their photos otherwise, "IMG_…" or "YYYYMMDD_…");
// - each Spectacle file-name template of the rules: %Y and <yyyy> stand for four
//   digits, %M %D %H %m %S and <MM> <dd> <HH> <hh> <mm> <ss> <yy> for two, %d for
//   a number, %T and any other <...> for some text; the rest is literal.
// The extension is png, jpg or jpeg unless a row says otherwise; letters are
// compared without case. A plain photo name such as "holiday.png" is no
// screenshot. Pure; nothing fails.
#pragma once

#include <QString>
#include <QStringList>

namespace velquin::ScreenshotNames {

struct Rules {
  QStringList gnomePrefixes;       // "Screenshot from", "Schermata del"
  QStringList spectacleTemplates;  // "Screenshot_%Y%M%D_%H%m%S"
  QStringList xfceTitles;          // "Screenshot"
};

bool matches(const QString& fileName, const Rules& rules);

}  // namespace velquin::ScreenshotNames

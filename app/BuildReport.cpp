// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BuildReport.h"

#include "GlobalShortcuts/GlobalShortcutsModule.h"

namespace velquin {

std::string buildReport() {
  // The version comes from the VELQUIN_VERSION macro, joined to the literal at compile time; it
  // ends the first line.
  std::string report = "Velquin " VELQUIN_VERSION "\n";
  report += "Built: document engine library, ";
  // The only part read at run time is the module name; the rest is fixed text, ending in the
  // second line's newline.
  report += GlobalShortcuts::moduleName();
  report += ", shell core (settings, notch model, pile, clipboard screenshots, texts)";
  report += ", notch zones (phases, batches, copies into the tray and display routing)";
  report += ", desktop adapters (X11 file drags, notch panel windows, X11 clipboard, screenshot"
            " folders, notification banners, single instance)";
  report += ", desktop shell (start-up, settings window, software updates)\n";
  return report;
}

}  // namespace velquin

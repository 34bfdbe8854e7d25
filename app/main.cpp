// SPDX-License-Identifier: GPL-3.0-or-later
// Velquin's entry point. Prints the build report; with a display it also shows the
// report in a small window until the window is closed.
#include <QApplication>
#include <QLabel>
#include <cstdio>
#include <cstdlib>

#include "app/BuildReport.h"
#include "app/core/LogCategories.h"

namespace {

bool hasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
  velquin::installLogMessagePattern();
  const std::string report = velquin::buildReport();
  std::fputs(report.c_str(), stdout);
  std::fflush(stdout);
  if (!hasDisplay()) return 0;

  QApplication app(argc, argv);
  QApplication::setApplicationName("Velquin");
  QLabel window(QString::fromStdString(report));
  window.setWindowTitle("Velquin");
  window.setMargin(24);
  window.show();
  return QApplication::exec();
}

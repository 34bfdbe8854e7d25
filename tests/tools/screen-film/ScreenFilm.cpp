// SPDX-License-Identifier: GPL-3.0-or-later
// screen-film X Y W H FRAMES DIR RRGGBB...: reads the rectangle of the root window
// of $DISPLAY (xcb_get_image) every 40 ms, FRAMES times, and prints one line per
// frame: its number, then for each colour the number of pixels within 24 levels
// of it in every channel. Every third frame holding at least 400 pixels of some
// colour is saved as DIR/frame-NNN.png. Exit 1 on a bad argument or without a display.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "tests/tools/support/RootWindow.h"

namespace {

constexpr int tolerance = 24;
constexpr int savedAbove = 400;

bool parse(const char* text, long minimum, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= minimum && value <= 32767;
}

bool near(int a, int b) { return std::abs(a - b) <= tolerance; }

}  // namespace

int main(int argc, char** argv) {
  long x = 0, y = 0, width = 0, height = 0, frames = 0;
  if (argc < 8 || !parse(argv[1], 0, x) || !parse(argv[2], 0, y) || !parse(argv[3], 1, width) ||
      !parse(argv[4], 1, height) || !parse(argv[5], 1, frames)) {
    std::fputs("usage: screen-film X Y W H FRAMES DIR RRGGBB...\n", stderr);
    return 1;
  }
  const QString folder = QString::fromLocal8Bit(argv[6]);
  std::vector<QColor> colours;
  for (int i = 7; i < argc; ++i) {
    const QColor colour(QStringLiteral("#") + QString::fromLatin1(argv[i]));
    if (!colour.isValid()) {
      std::fprintf(stderr, "screen-film: %s is no colour\n", argv[i]);
      return 1;
    }
    colours.push_back(colour);
  }
  QDir().mkpath(folder);
  const std::optional<velquin::test::RootWindow> display = velquin::test::openRootWindow("screen-film");
  if (!display) return 1;
  xcb_connection_t* connection = display->connection;
  const xcb_window_t root = display->root;

  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  for (long frame = 0; frame < frames; ++frame) {
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(x),
                                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                                          static_cast<std::uint16_t>(height), ~0u),
                            nullptr),
        &std::free);
    if (!reply || xcb_get_image_data_length(reply.get()) < width * height * 4) {
      std::fputs("screen-film: the rectangle is not on the screen\n", stderr);
      xcb_disconnect(connection);
      return 1;
    }
    // 24- and 32-bit ZPixmap pixels: B, G, R, pad.
    const QImage image(xcb_get_image_data(reply.get()), static_cast<int>(width), static_cast<int>(height),
                       static_cast<int>(width * 4), QImage::Format_RGB32);
    std::vector<long> counts(colours.size(), 0);
    bool save = false;
    for (int row = 0; row < image.height(); ++row) {
      const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(row));
      for (int column = 0; column < image.width(); ++column) {
        for (std::size_t i = 0; i < colours.size(); ++i) {
          if (near(qRed(pixels[column]), colours[i].red()) && near(qGreen(pixels[column]), colours[i].green()) &&
              near(qBlue(pixels[column]), colours[i].blue()))
            ++counts[i];
        }
      }
    }
    std::printf("%ld", frame);
    for (long count : counts) {
      std::printf(" %ld", count);
      save = save || count >= savedAbove;
    }
    std::printf("\n");
    std::fflush(stdout);
    if (save && frame % 3 == 0) image.save(folder + QStringLiteral("/frame-%1.png").arg(frame, 3, 10, QLatin1Char('0')));
    std::this_thread::sleep_until(start + std::chrono::milliseconds(40 * (frame + 1)));
  }
  xcb_disconnect(connection);
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the image, recognition, PDF and encoder tests: a GUI
// application for font rendering, running command-line tools, drawing test
// images with text, and a fixed-string finder standing in for the detection engine.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/detection/Detection.h"
#include "library/detection/TextOrigin.h"
#include "tests/support/ChildProcess.h"

namespace velquin::testing {

// A detect function that reports every occurrence of `needle` as a custom term.
inline auto fixedStringFinder(const QString& needle) {
  return [term = needle.toStdU16String()](std::u16string_view text, TextOrigin, const ReadAgainstShape&) {
    std::vector<Detection> detections;
    for (std::size_t at = text.find(term); at != std::u16string_view::npos; at = text.find(term, at + 1)) {
      detections.push_back({DetectionCategory::customTerm,
                            {static_cast<std::int64_t>(at), static_cast<std::int64_t>(at + term.size())},
                            term});
    }
    return detections;
  };
}

// Creates the process's QGuiApplication once (needed for fonts); it stays alive
// for the whole test program.
inline void ensureGuiApplication() {
  static int argc = 1;
  static char name[] = "velquin-tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* application = QGuiApplication::instance() == nullptr
                                            ? new QGuiApplication(argc, argv)
                                            : nullptr;
  (void)application;
}

struct ToolResult {
  int exitCode = -1;
  QByteArray output;  // stdout and stderr merged
};

// Runs `program` with `arguments`; exit code -1 when it could not start.
inline ToolResult runTool(const QString& program, const QStringList& arguments) {
  ChildOptions options;
  options.mergeErrors = true;
  options.timeoutMs = 120000;
  const ChildResult run = runChildProcess(program, arguments, options);
  return ToolResult{run.exitCode, run.out};
}

// Runs a tool that must succeed and returns its output.
inline QByteArray runToolOrFail(const QString& program, const QStringList& arguments) {
  const ToolResult result = runTool(program, arguments);
  EXPECT_EQ(result.exitCode, 0) << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                                << result.output.toStdString();
  return result.output;
}

inline QFont testFont(int pixelSize) {
  ensureGuiApplication();
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  return font;
}

// Draws `lines` in black, DejaVu Sans at `pixelSize`, starting at (x, y) with one
// line every 2 * pixelSize pixels, on an image of `format` filled with `background`.
inline QImage drawText(QSize size, const QStringList& lines, int pixelSize = 14, QPoint origin = {20, 20},
                       QImage::Format format = QImage::Format_RGB32, QColor background = Qt::white) {
  QImage image(size, format);
  image.fill(background);
  QPainter painter(&image);
  painter.setFont(testFont(pixelSize));
  painter.setPen(Qt::black);
  for (int index = 0; index < lines.size(); ++index) {
    painter.drawText(QPoint(origin.x(), origin.y() + pixelSize + index * 2 * pixelSize), lines[index]);
  }
  painter.end();
  return image;
}

// Draws each text in black `family` at `pixelSize`, its baseline starting at its
// point.
inline void drawLines(QImage& image, const QString& family, int pixelSize,
                      const std::vector<std::pair<QPoint, QString>>& lines) {
  ensureGuiApplication();
  QPainter painter(&image);
  QFont font(family);
  font.setPixelSize(pixelSize);
  painter.setFont(font);
  painter.setPen(Qt::black);
  for (const auto& [baseline, text] : lines) painter.drawText(baseline, text);
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace velquin::testing

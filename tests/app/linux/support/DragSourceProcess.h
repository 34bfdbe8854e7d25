// SPDX-License-Identifier: GPL-3.0-or-later
// Input on the suite's X server as a user gives it: xdotool moves and clicks, and
// a running drag-source (tests/tools/drag-source) whose drags it drives. Every
// wait keeps this process's event loop running, so its own windows answer the X
// server meanwhile.
#pragma once

#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

#include "tests/app/support/QtTestApplication.h"

namespace velquin::test {

// Runs a tool to its end; its standard output.
inline QString runTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(runEventsUntil([&] { return process.state() == QProcess::NotRunning; }, 60000));
  EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << " " << arguments.join(' ').toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

inline void xdotool(const QStringList& arguments) { runTool("xdotool", arguments); }

inline void moveTo(QPoint point) { xdotool({"mousemove", QString::number(point.x()), QString::number(point.y())}); }

// xdotool arguments for `steps` relative moves of `by`.
inline QStringList relativeMoves(int steps, QPoint by) {
  QStringList arguments;
  for (int step = 0; step < steps; ++step)
    arguments << "mousemove_relative" << "--" << QString::number(by.x()) << QString::number(by.y());
  return arguments;
}

class DragSourceProcess {
 public:
  // Starts drag-source with `arguments` and waits for its window.
  explicit DragSourceProcess(const QStringList& arguments) {
    process_.start(VELQUIN_BUILD_DIR "/tests/tools/drag-source/drag-source", arguments);
    EXPECT_TRUE(runEventsUntil([&] { return process_.canReadLine(); }, 60000));
    const QStringList ready = QString::fromUtf8(process_.readLine()).trimmed().split(' ');
    EXPECT_EQ(ready.value(0), "ready");
    centre_ = QPoint(ready.value(1).toInt(), ready.value(2).toInt());
  }
  ~DragSourceProcess() {
    process_.kill();
    process_.waitForFinished();
  }

  // Presses the left button on the window and moves away with it held.
  void pressAndMove() {
    moveTo(centre_);
    xdotool({"mousedown", "1"});
    for (int step = 1; step <= 4; ++step) moveTo(centre_ + QPoint(15 * step, 10 * step));
  }
  // Moves the pointer on by `steps` steps of device motion of `by` each, as a
  // mouse does (a plain xdotool move warps the pointer, which gives no raw motion).
  void moveAsAMouse(int steps = 4, QPoint by = {5, 3}) { xdotool(relativeMoves(steps, by)); }
  // Presses the left button on the window and, in the same breath, moves away
  // with it held by device motion alone, as above.
  void pressAndMoveAsAMouse(int steps, QPoint by) {
    moveTo(centre_);
    xdotool(QStringList{"mousedown", "1"} + relativeMoves(steps, by));
  }
  // Drags from the window to `target` and waits until `over` holds there.
  void dragTo(QPoint target, const std::function<bool()>& over) {
    pressAndMove();
    for (int step = 0; step <= 4; ++step) moveTo(target + QPoint(step, 0));
    EXPECT_TRUE(runEventsUntil(over, 60000));
  }
  void release() { xdotool({"mouseup", "1"}); }
  void pressAndRelease() {
    moveTo(centre_);
    xdotool({"click", "1"});
  }
  // Waits for the source to say its drag ended: the drop action it saw (0 when
  // refused), or -1 when it never said so. The targets' answers it reported on
  // the way are passed over.
  int dropAction() {
    while (runEventsUntil([&] { return process_.canReadLine(); }, 60000)) {
      const QString line = QString::fromUtf8(process_.readLine()).trimmed();
      if (!line.startsWith("action ")) return line.startsWith("drag ") ? line.section(' ', 1).toInt() : -1;
    }
    return -1;
  }
  // Releases the button over where the drag is; the drop action.
  int drop() {
    release();
    return dropAction();
  }

 private:
  QProcess process_;
  QPoint centre_;
};

}  // namespace velquin::test

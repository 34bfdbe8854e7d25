// SPDX-License-Identifier: GPL-3.0-or-later
// Captures the Qt log lines written while it lives, with their categories.
#pragma once

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <string>
#include <vector>

namespace velquin::test {

// Installs a process-wide Qt message handler while an instance lives and appends each message with
// its category to one static list, restoring the previous handler on destruction. Each
// construction clears that shared list.
class LogCapture {
 public:
  struct Line {
    std::string category;
    std::string message;
  };

  LogCapture() {
    lines_().clear();
    previous_ = qInstallMessageHandler(&LogCapture::record);
  }
  ~LogCapture() { qInstallMessageHandler(previous_); }

  const std::vector<Line>& lines() const { return lines_(); }

 private:
  static std::vector<Line>& lines_() {
    static std::vector<Line> captured;
    return captured;
  }

  static void record(QtMsgType, const QMessageLogContext& context, const QString& message) {
    // A message without a category is stored with an empty category.
    lines_().push_back({context.category != nullptr ? context.category : "", message.toStdString()});
  }

  QtMessageHandler previous_;
};

}  // namespace velquin::test

// SPDX-License-Identifier: GPL-3.0-or-later
// Collects the messages of one logging category while it exists.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace velquin::test {

class LogCapture {
 public:
  // The category and the lines are static because a Qt message handler is a plain function
  // pointer. Each new capture therefore clears what an earlier one collected, and only one capture
  // should exist at a time.
  explicit LogCapture(const char* category) {
    category_ = category;
    lines_.clear();
    previous_ = qInstallMessageHandler(&LogCapture::handle);
  }
  // Puts back the handler that was installed before this capture.
  ~LogCapture() { qInstallMessageHandler(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const QStringList& lines() const { return lines_; }
  int count(const QString& line) const { return int(lines_.count(line)); }

 private:
  // Messages of other categories, or with no category, are dropped here and are not handed to the
  // previous handler.
  static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (context.category && qstrcmp(context.category, category_) == 0) lines_ << message;
  }

  static inline const char* category_ = nullptr;
  static inline QStringList lines_;
  QtMessageHandler previous_;
};

}  // namespace velquin::test

// SPDX-License-Identifier: GPL-3.0-or-later
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/LogCategories.h"
#include "app/core/Logger.h"

namespace velquin {
namespace {

// Each category reports its name exactly.
TEST(LogCategories, CarryTheDesignNames) {
  EXPECT_STREQ(lcApp().categoryName(), "app");
  EXPECT_STREQ(lcMenu().categoryName(), "menu");
  EXPECT_STREQ(lcDrag().categoryName(), "drag");
  EXPECT_STREQ(lcScreenshots().categoryName(), "screenshots");
  EXPECT_STREQ(lcNotch().categoryName(), "notch");
  EXPECT_STREQ(lcTray().categoryName(), "tray");
  EXPECT_STREQ(lcUpdates().categoryName(), "updates");
  // The design's default level is written as info, which is on by default; its
  // info level is written as debug, which is off unless asked for.
  EXPECT_TRUE(lcNotch().isInfoEnabled());
  EXPECT_FALSE(lcNotch().isDebugEnabled());
}

// `hidden` is the expected text with private values masked; `revealed` is the text with them
// shown.
struct RenderCase {
  std::string format;
  std::vector<LogValue> values;
  QString hidden;
  QString revealed;
};

// %{public} values always show, and %{private} values become "<private>" when hidden. Unmarked %s
// is private while %d is public, and %@ reads like %s. %% renders as a literal percent sign. A
// conversion with no value renders empty, and extra values are ignored.
TEST(Logger, RendersPublicValuesAndHidesPrivateOnes) {
  const std::vector<RenderCase> cases = {
      {"Drop: %{public}ld accepted, %{public}ld not supported",
       {std::int64_t{2}, std::int64_t{1}},
       "Drop: 2 accepted, 1 not supported",
       "Drop: 2 accepted, 1 not supported"},
      {"Accepted %{private}s", {QString("Report.pdf")}, "Accepted <private>", "Accepted Report.pdf"},
      {"Redaction failed: %{public}s", {QString("Disk full")}, "Redaction failed: Disk full",
       "Redaction failed: Disk full"},
      {"OCR ready in %{public}lld s", {std::int64_t{3}}, "OCR ready in 3 s", "OCR ready in 3 s"},
      // Without a mark, text is private and numbers are public.
      {"%s and %d", {QString("name"), std::int64_t{-4}}, "<private> and -4", "name and -4"},
      {"%{public}@ took %{public}f s", {QString("scan"), 0.25}, "scan took 0.25 s",
       "scan took 0.25 s"},
      {"100%% of %{public}ld", {std::int64_t{7}}, "100% of 7", "100% of 7"},
      {"missing %{public}ld and %{private}s", {std::int64_t{1}}, "missing 1 and ",
       "missing 1 and "},
      {"no conversions", {std::int64_t{9}}, "no conversions", "no conversions"},
  };
  for (const RenderCase& c : cases) {
    // The last argument chooses whether private values are revealed.
    EXPECT_EQ(Logger::render(c.format, c.values, false), c.hidden) << c.format;
    EXPECT_EQ(Logger::render(c.format, c.values, true), c.revealed) << c.format;
  }
}

// The capture collects records in call order. log, info and error give the default, info and error
// levels. Each record keeps the masked text, the full text and the raw values, and texts() returns
// only the masked ones.
TEST(Logger, CaptureReceivesTheStructuredRecordWithPrivateValues) {
  LogCapture capture;
  const Logger log(lcNotch());
  log.log("Drop: %{public}ld accepted, %{public}ld not supported", 2, std::size_t{1});
  log.info("Accepted %{private}s", std::string("secret.pdf"));
  log.error("Redaction failed: %{public}s", QString("no space"));

  ASSERT_EQ(capture.records().size(), 3u);
  const LogRecord& info = capture.records()[1];
  EXPECT_EQ(info.category, "notch");
  EXPECT_EQ(info.level, LogLevel::info);
  EXPECT_EQ(info.format, "Accepted %{private}s");
  EXPECT_EQ(info.text, "Accepted <private>");
  EXPECT_EQ(info.fullText, "Accepted secret.pdf");
  ASSERT_EQ(info.values.size(), 1u);
  EXPECT_EQ(std::get<QString>(info.values[0]), "secret.pdf");
  EXPECT_EQ(capture.records()[0].level, LogLevel::defaultLevel);
  EXPECT_EQ(capture.records()[2].level, LogLevel::error);
  EXPECT_EQ(capture.texts("notch"),
            QStringList({"Drop: 2 accepted, 1 not supported", "Accepted <private>",
                         "Redaction failed: no space"}));
}

TEST(Logger, WritesToTheQtLogWithoutPrivateValuesUnderThePattern) {
  installLogMessagePattern();
  // Static, because a capture-free lambda is needed to convert to a QtMessageHandler function
  // pointer.
  static QStringList written;
  written.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        written << qFormatLogMessage(type, context, message);
      });
  // The category's info level is written at Qt's debug level, which is off by default, so it is
  // switched on here.
  QLoggingCategory::setFilterRules(QStringLiteral("screenshots.debug=true"));
  const Logger log(lcScreenshots());
  log.log("A screenshot was copied");
  log.info("Accepted %{private}s", "private-name.png");
  log.error("Couldn't add the screenshot to the pile: %{public}s", "changed");
  // Restores the filter rules, the previous handler and the default pattern, so later tests see
  // the usual Qt output.
  QLoggingCategory::setFilterRules(QString());
  qInstallMessageHandler(previous);
  qSetMessagePattern(QString());

  ASSERT_EQ(written.size(), 3);
  // Each line must begin with a millisecond timestamp and the category name. The level name and
  // the masked message follow.
  const QRegularExpression stamp(
      QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} screenshots "));
  for (const QString& line : written) EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
  EXPECT_TRUE(written[0].endsWith("default: A screenshot was copied"));
  EXPECT_TRUE(written[1].endsWith("info: Accepted <private>"));
  EXPECT_FALSE(written[1].contains("private-name"));
  EXPECT_TRUE(written[2].endsWith("error: Couldn't add the screenshot to the pile: changed"));
}

}  // namespace
}  // namespace velquin

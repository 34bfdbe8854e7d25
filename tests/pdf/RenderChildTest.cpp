// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/RenderChild.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <QProcess>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <limits>
#include <string>

#include "library/pdf/PageRenderer.h"
#include "library/pdf/RenderHelper.h"
#include "library/pdf/SanitizerBuild.h"
#include "tests/pdf/PdfFileFolder.h"
#include "tests/pdf/PdfTestFiles.h"
#include "tests/support/SlowPdf.h"

namespace velquin {
namespace {

using Clock = std::chrono::steady_clock;
using RenderProtocol::Format;
using RenderProtocol::Request;
using testing::makePdf;
using testing::textContent;

constexpr double kNoCap = std::numeric_limits<double>::infinity();
constexpr std::int64_t kMegabyte = 1024 * 1024;

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS").
std::int64_t ownStatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  std::int64_t kilobytes = 0;
  std::string unit;
  while (status >> key) {
    if (key == field + ":") {
      status >> kilobytes >> unit;
      return kilobytes * 1024;
    }
    status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return -1;
}

bool processGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

class RenderChildTest : public testing::PdfFileFolder {
 protected:
  QString textPdf(const QString& name) {
    return write(name, makePdf({{textContent({"IBAN IT60 X054 2811 1010 0000 0123 456"})},
                                {textContent({"Turned page"}), "/Rotate 90"},
                                {textContent({"Cropped"}), "/CropBox [10 20 400 500]"}}));
  }
};

TEST_F(RenderChildTest, DrawsEveryPageAsThePageRendererDoesInOneChild) {
  const QString first = textPdf("first.pdf");
  const QString second = textPdf("second.pdf");
  const auto document = PageRenderer::openDocument(first);
  ASSERT_TRUE(document);
  const struct {
    double maxLongSide;
    double maxPixelsPerPoint;
    Format format;
  } cases[] = {
      {5000, 300 / 72.0, Format::rgb32},  // the redaction's copy
      {4000, 300 / 72.0, Format::grey},   // text recognition
      {1400, kNoCap, Format::rgb32},      // the review's preview, enlarged
      {160, kNoCap, Format::rgb32},       // a thumbnail
  };
  RenderChild child;
  pid_t firstChild = 0;
  for (const auto& c : cases) {
    for (int index = 0; index < document->numPages(); ++index) {
      const auto page = document->page(index);
      const QSizeF size = page->pageSizeF();
      const double scale = std::min(c.maxLongSide / std::max(size.width(), size.height()), c.maxPixelsPerPoint);
      QImage expected = PageRenderer::render(*page, scale);
      if (c.format == Format::grey) expected = expected.convertToFormat(QImage::Format_Grayscale8);
      const RenderChild::Result drawn = child.render({first, index, c.maxLongSide, c.maxPixelsPerPoint, c.format});
      ASSERT_TRUE(drawn.page) << "page " << index << ": " << RenderChild::reason(drawn.failure, index);
      EXPECT_EQ(drawn.page->size, size);
      EXPECT_TRUE(drawn.page->image == expected) << "page " << index << " at " << c.maxLongSide;
      EXPECT_EQ(drawn.page->image.dotsPerMeterX(), expected.dotsPerMeterX());
      if (firstChild == 0) firstChild = child.processId();
      EXPECT_EQ(child.processId(), firstChild) << "every page is drawn by the first child";
    }
  }
  EXPECT_TRUE(child.render({second, 2, 160, kNoCap, Format::rgb32}).page);
  EXPECT_EQ(child.processId(), firstChild) << "another file is drawn by the same child";
  child.end();
  EXPECT_TRUE(processGone(firstChild));
}

TEST_F(RenderChildTest, WhatTheChildCannotDrawIsAFailureWithItsReason) {
  const QString plain = textPdf("plain.pdf");
  const struct {
    QString path;
    int page;
    RenderChild::Failure failure;
    const char* reason;
  } cases[] = {
      {plain, 3, RenderChild::Failure::unreadable, "page 4 could not be read"},
      {write("notes.pdf", "IBAN IT60 X054 2811 1010 0000 0123 456"), 0, RenderChild::Failure::unreadable,
       "page 1 could not be read"},
      {folderPath("missing.pdf"), 0, RenderChild::Failure::unreadable, "page 1 could not be read"},
      {write("flat.pdf", makePdf({{textContent({"Flat"}), {}, "[0 0 612 0]"}})), 0,
       RenderChild::Failure::unreadable, "page 1 could not be read"},
  };
  RenderChild child;
  for (const auto& c : cases) {
    const RenderChild::Result drawn = child.render({c.path, c.page, 1400, kNoCap, Format::rgb32});
    EXPECT_FALSE(drawn.page) << c.path.toStdString();
    EXPECT_EQ(drawn.failure, c.failure) << c.path.toStdString();
    EXPECT_EQ(RenderChild::reason(drawn.failure, c.page), c.reason);
  }
  EXPECT_TRUE(child.render({plain, 0, 160, kNoCap, Format::rgb32}).page) << "the child still serves";
}

// The page of 400,000 crossing strokes draws gigabytes; its child's limit ends
// it while this process stays small, and the next PDF is drawn by a new child.
TEST_F(RenderChildTest, AChildKilledByItsMemoryLimitLeavesTheCallerSmallAndTheNextPdfDrawn) {
  const QString strokes = write("strokes.pdf", testing::crossingStrokesPdf(400000));
  const QString plain = textPdf("plain.pdf");
  RenderChild::Limits limits;
  limits.addressSpaceBytes = 768 * kMegabyte;
  RenderChild child(limits);
  pid_t drawing = 0;
  const RenderChild::Result killed = child.render({strokes, 0, 1400, kNoCap, Format::rgb32}, [&] {
    drawing = child.processId();
    return false;
  });
  EXPECT_FALSE(killed.page);
  if (kSanitizerBuild) {
    // The sanitizer's RSS limit ends the child without a word.
    EXPECT_TRUE(killed.failure == RenderChild::Failure::outOfMemory ||
                killed.failure == RenderChild::Failure::crashed);
  } else {
    EXPECT_EQ(killed.failure, RenderChild::Failure::outOfMemory);
  }
  ASSERT_NE(drawing, 0);
  EXPECT_TRUE(processGone(drawing));
  EXPECT_EQ(child.processId(), 0);
  EXPECT_LT(ownStatusBytes("VmHWM"), 600 * kMegabyte) << "this process never held the drawing";

  const RenderChild::Result next = child.render({plain, 0, 1400, kNoCap, Format::rgb32});
  ASSERT_TRUE(next.page);
  EXPECT_EQ(next.page->image.size(), QSize(1082, 1400));
  EXPECT_NE(child.processId(), drawing);
}

// A stop while the page is drawn kills the child at once; a drawing that passes
// its CPU or wall-clock time is killed too.
TEST_F(RenderChildTest, AStopOrTheTimeLimitKillsTheDrawingChild) {
  const QString strokes = write("strokes.pdf", testing::crossingStrokesPdf(400000));
  const QString lines = write("lines.pdf", testing::separateStrokesPdf(1, 400000));
  const QString plain = textPdf("plain.pdf");
  RenderChild::Limits cpu;
  cpu.cpuSecondsPerPage = 1;
  RenderChild::Limits wall;
  wall.wallTimePerPage = std::chrono::milliseconds(1000);
  const struct {
    const char* name;
    QString path;
    RenderChild::Limits limits;
    std::chrono::milliseconds stopAfter;
    RenderChild::Failure failure;
  } cases[] = {
      {"stopped", strokes, {}, std::chrono::milliseconds(300), RenderChild::Failure::stopped},
      {"CPU time", lines, cpu, std::chrono::hours(1), RenderChild::Failure::timedOut},
      {"wall-clock time", lines, wall, std::chrono::hours(1), RenderChild::Failure::timedOut},
  };
  for (const auto& c : cases) {
    RenderChild child(c.limits);
    pid_t drawing = 0;
    const Clock::time_point began = Clock::now();
    const RenderChild::Result result = child.render({c.path, 0, 1400, kNoCap, Format::rgb32}, [&] {
      drawing = child.processId();
      return Clock::now() - began > c.stopAfter;
    });
    const auto took = Clock::now() - began;
    EXPECT_FALSE(result.page) << c.name;
    EXPECT_EQ(result.failure, c.failure) << c.name;
    ASSERT_NE(drawing, 0) << c.name;
    EXPECT_TRUE(processGone(drawing)) << c.name << ": the child is gone when render() returns";
    // The drawing alone would take minutes.
    EXPECT_LT(took, std::chrono::seconds(20)) << c.name;
    EXPECT_TRUE(child.render({plain, 0, 160, kNoCap, Format::rgb32}).page) << c.name;
  }
}

TEST(RenderChildProgram, RefusesACommandLineOrRequestThatIsNotOne) {
  const std::optional<std::string>& helper = RenderHelper::path();
  ASSERT_TRUE(helper) << "velquin-render is found in the build tree";
  const QByteArray garbage("\x10\x00\x00\x00not a request", 17);
  const struct {
    QStringList arguments;
    QByteArray input;
    int exitCode;
  } cases[] = {
      {{}, {}, 2},
      {{"1000000000"}, {}, 2},
      {{"-5", "30"}, {}, 2},
      {{"1000000000", "thirty"}, {}, 2},
      {{"1000000000", "30"}, {}, 0},
      {{"1000000000", "30"}, garbage, 1},
      {{"1000000000", "30"}, QByteArray("\xff\xff\xff\xff", 4), 1},
  };
  for (const auto& c : cases) {
    QProcess process;
    process.start(QString::fromStdString(*helper), c.arguments);
    ASSERT_TRUE(process.waitForStarted());
    process.write(c.input);
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(process.exitCode(), c.exitCode) << c.arguments.join(' ').toStdString();
  }
}

}  // namespace
}  // namespace velquin

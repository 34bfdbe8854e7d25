// SPDX-License-Identifier: GPL-3.0-or-later
// DocumentAnalyzer::stopAll() lasts for the whole process, so these tests have a
// program of their own.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "library/analysis/DocumentAnalyzer.h"
#include "library/detection/StopCheck.h"
#include "library/pdf/RasterPdfWriter.h"
#include "tests/support/E2ETestSupport.h"
#include "tests/support/RenderChildren.h"

namespace velquin {
namespace {

using namespace velquin::testing;

const ::testing::Environment* const gui =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

// A page of `size` pixels filled with lines of invoice text, as a scanner gives it.
QImage printedPage(QSize size, int pixelSize) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  painter.setFont(font);
  painter.setPen(Qt::black);
  int row = 0;
  for (int baseline = 2 * pixelSize; baseline < size.height() - pixelSize; baseline += 2 * pixelSize) {
    painter.drawText(QPoint(pixelSize, baseline),
                     QStringLiteral("Invoice %1 to giulia.conti%1@example.com, IBAN IT60 X054 2811 1010 0000 0123 456")
                         .arg(++row));
  }
  return image;
}

// A scanned PDF of `pages` A4 pages at 200 dpi, with no text layer.
std::string scannedPdf(const QTemporaryDir& folder, int pages) {
  const std::string path = folder.filePath("scan.pdf").toStdString();
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  const QImage page = printedPage(QSize(1654, 2339), 24);
  EXPECT_TRUE(page.save(&buffer, "JPEG", 80));
  RasterPdfWriter writer(path);
  for (int index = 0; index < pages; ++index) {
    writer.appendPage(std::string_view(jpeg.constData(), static_cast<std::size_t>(jpeg.size())), page.width(),
                      page.height(), 595.2756, 841.8898);
  }
  writer.finish();
  return path;
}

// A picture over the analyzer's pixel budget, which is read in bands.
std::string largePicture(const QTemporaryDir& folder) {
  const QString path = folder.filePath("poster.png");
  EXPECT_TRUE(printedPage(QSize(6000, 5000), 36).save(path));
  return path.toStdString();
}

// One analysis running on its own thread, with the moment its reading began.
struct Running {
  std::string name;
  std::future<AnalyzedDocument> result;
  std::shared_ptr<std::promise<void>> reading = std::make_shared<std::promise<void>>();
  std::shared_ptr<std::once_flag> once = std::make_shared<std::once_flag>();
};

// A stop while the pages of a scan and the bands of a large picture are being
// drawn and recognised ends both analyses with the stopped outcome long before
// their reading could end, and leaves no render child.
TEST(AnalyzerStop, AStopEndsTheReadingOfScansAndLargePicturesAtOnce) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a scanned PDF of 30 pages", scannedPdf(folder, 30)},
      {"a picture of 6000 x 5000 pixels", largePicture(folder)},
  };
  std::vector<Running> running;
  for (const auto& [name, path] : cases) {
    Running analysis;
    analysis.name = name;
    analysis.result = DocumentAnalyzer().analyze(
        path, [reading = analysis.reading, once = analysis.once](const DocumentAnalyzer::Step&) {
          std::call_once(*once, [&] { reading->set_value(); });
        });
    running.push_back(std::move(analysis));
  }
  for (Running& analysis : running) {
    ASSERT_EQ(analysis.reading->get_future().wait_for(std::chrono::minutes(2)), std::future_status::ready)
        << analysis.name << " never began its reading";
  }
  // The first pages and bands are well under way.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto stopped = std::chrono::steady_clock::now();
  DocumentAnalyzer::stopAll();

  for (Running& analysis : running) {
    // Either reading alone takes far longer; the bound only catches a stop that
    // waits for the pages or bands under way.
    ASSERT_EQ(analysis.result.wait_until(stopped + std::chrono::seconds(10)), std::future_status::ready)
        << analysis.name << " went on after the stop";
    EXPECT_THROW(analysis.result.get(), WorkStopped) << analysis.name;
  }
  EXPECT_TRUE(renderChildren().empty());
}

}  // namespace
}  // namespace velquin

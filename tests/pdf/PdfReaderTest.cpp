// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "library/documents/AnalysisError.h"
#include "library/pdf/PageGeometry.h"
#include "library/pdf/PageRenderer.h"
#include "library/pdf/PdfReader.h"
#include "library/pdf/PdfTextLayer.h"
#include "tests/support/ImageTestTools.h"
#include "tests/pdf/PdfFileFolder.h"
#include "tests/pdf/PdfTestFiles.h"

namespace velquin {
namespace {

using testing::fixedStringFinder;

using testing::makePdf;
using testing::PdfPage;
using testing::runToolOrFail;
using testing::textContent;

// The fixture shares its name with the library class, so inside this anonymous namespace the bare
// name means the fixture and the tests spell the library class as velquin::PdfReader.
class PdfReader : public testing::PdfFileFolder {};

// Runs action and returns the case of the AnalysisError it throws; if nothing is thrown the test
// is marked failed and unsupportedType is returned only so there is a value; any other exception
// leaves failureOf uncaught.
AnalysisError::Case failureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const AnalysisError& error) {
    return error.errorCase();
  }
  ADD_FAILURE() << "no AnalysisError";
  return AnalysisError::Case::unsupportedType;
}

// The displayed position of a rectangle given on the unturned page, by rotation.
NormalizedRect onDisplayedPage(NormalizedRect unturned, int rotation) {
  // Rectangles are fractions of the page measured from the top left, so a turn maps each
  // coordinate through 1 − offset − extent.
  const double nx = unturned.x, ny = unturned.y, nw = unturned.width, nh = unturned.height;
  switch (PageGeometry::normalizedRotation(rotation)) {
    // A quarter turn: the distance from the bottom becomes the distance from the left, and width
    // and height swap; {0.1, 0.05, 0.3, 0.02} gives x = 1 − 0.05 − 0.02 = 0.93 and y = 0.1.
    case 90:
      return {1 - ny - nh, nx, nh, nw};
    // A half turn mirrors both axes and keeps the size: x = 1 − 0.1 − 0.3 = 0.6 and y = 1 − 0.05 −
    // 0.02 = 0.93.
    case 180:
      return {1 - nx - nw, 1 - ny - nh, nw, nh};
    // Three quarters: y becomes x, and the distance from the right becomes y, so the example gives
    // {0.05, 0.6, 0.02, 0.3}.
    case 270:
      return {ny, 1 - nx - nw, nh, nw};
    // Zero and any other value return the rectangle as given.
    default:
      return unturned;
  }
}

TEST(PdfGeometry, RotationAndRenderSizeTables) {
  // Negative inputs and inputs past 360 must wrap into 0, 90, 180 or 270; for example −450 gives
  // 270 and 720 gives 0.
  const std::pair<int, int> rotations[] = {{0, 0},     {90, 90},   {180, 180}, {270, 270}, {360, 0},
                                           {-90, 270}, {450, 90},  {-450, 270}, {720, 0},  {-180, 180}};
  for (const auto& [degrees, expected] : rotations) EXPECT_EQ(PageGeometry::normalizedRotation(degrees), expected) << degrees;
  // Each Poppler orientation maps to its number of degrees.
  EXPECT_EQ(PageGeometry::rotationDegrees(Poppler::Page::Portrait), 0);
  EXPECT_EQ(PageGeometry::rotationDegrees(Poppler::Page::Landscape), 90);
  EXPECT_EQ(PageGeometry::rotationDegrees(Poppler::Page::UpsideDown), 180);
  EXPECT_EQ(PageGeometry::rotationDegrees(Poppler::Page::Seascape), 270);

  const NormalizedRect topLeft{0.1, 0.05, 0.3, 0.02};
  // Hand-worked results of onDisplayedPage check the helper itself before other tests rely on it;
  // −90 and 450 must equal the 270 and 90 rows.
  const std::pair<int, NormalizedRect> table[] = {{0, {0.1, 0.05, 0.3, 0.02}},
                                                   {90, {0.93, 0.1, 0.02, 0.3}},
                                                   {180, {0.6, 0.93, 0.3, 0.02}},
                                                   {270, {0.05, 0.6, 0.02, 0.3}},
                                                   {-90, {0.05, 0.6, 0.02, 0.3}},
                                                   {450, {0.93, 0.1, 0.02, 0.3}}};
  for (const auto& [rotation, expected] : table) {
    const NormalizedRect displayed = onDisplayedPage(topLeft, rotation);
    // The 1e-12 tolerance absorbs rounding in sums such as 1 − 0.05 − 0.02.
    EXPECT_NEAR(displayed.x, expected.x, 1e-12) << rotation;
    EXPECT_NEAR(displayed.y, expected.y, 1e-12) << rotation;
    EXPECT_NEAR(displayed.width, expected.width, 1e-12) << rotation;
    EXPECT_NEAR(displayed.height, expected.height, 1e-12) << rotation;
  }

  struct RenderCase {
    QSizeF points;
    QSize pixels;
  };
  // Letter at automaticScale is 612 × 300/72 = 2550 by 3300, 300 dpi; the next two rows expect the
  // longer side to become 4000, so 2000 × 3000 gives 2000 × 4000/3000 ≈ 2667; A4 gives 595.276 ×
  // 300/72 ≈ 2480.3 → 2480 and 841.89 × 300/72 ≈ 3507.9 → 3508.
  const RenderCase sizes[] = {{{612, 792}, {2550, 3300}}, {{2000, 3000}, {2667, 4000}}, {{2000, 1000}, {4000, 2000}},
                              {{595.276, 841.89}, {2480, 3508}}};
  for (const auto& testCase : sizes) {
    EXPECT_EQ(PageGeometry::renderPixelSize(testCase.points, PageGeometry::automaticScale(testCase.points)),
              testCase.pixels)
        << testCase.points.width();
  }
  // 10 × 0.25 = 2.5 must become 3, not the 2 that rounding half to even would give.
  EXPECT_EQ(PageGeometry::renderPixelSize({10, 10}, 0.25), QSize(3, 3));  // 2.5 rounds away from zero
}

TEST(PdfGeometry, NonWhitespaceGraphemeCountTable) {
  // Non-whitespace user-perceived characters are counted: an accent joins its letter, no-break, em
  // and ideographic spaces count as whitespace, and a joined emoji family or a flag pair is one
  // each.
  const std::pair<QString, int> cases[] = {
      {"", 0},
      {"abc", 3},
      {QString::fromUtf8("e\u0301"), 1},
      {QString::fromUtf8("a\u00A0b"), 2},
      {"\t\n  \r", 0},
      {QString::fromUtf8("\u2003x\u3000"), 1},
      {QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 1},
      {QString::fromUtf8("\U0001F1EE\U0001F1F9 ok"), 3},
      {"123 456 789", 9},
      {"123 456 7890", 10},
  };
  // The last two rows fall on either side of the text-layer threshold that
  // TextLayerThresholdChoosesTheSource checks.
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(velquin::PdfReader::nonWhitespaceCharacterCount(text), expected) << text.toStdString();
  }
}

TEST_F(PdfReader, RotatedPagesPlaceBoxesOnTheDisplayedPage) {
  // textContent places this line at (20, 760), near the top left.
  const QByteArray content = textContent({"Hello Velquin World"});
  const auto unturned = velquin::PdfReader::analyzePDF(write("r0.pdf", makePdf({{content}})), fixedStringFinder("Hello"));
  ASSERT_EQ(unturned.size(), 1u);
  ASSERT_EQ(unturned[0].located.size(), 1u);
  ASSERT_EQ(unturned[0].located[0].boxes.size(), 1u);
  // The box found on the unturned page is the reference each rotated box is predicted from.
  const NormalizedRect reference = unturned[0].located[0].boxes[0];
  // With the origin at the top left, text at x = 20 and y = 760 on a 612 × 792 page lies at about
  // 0.03 across and 0.04 down.
  EXPECT_LT(reference.x, 0.1);
  EXPECT_LT(reference.y, 0.1);

  for (int rotation : {0, 90, 180, 270, -90}) {
    const QString path = write(QString("rotated%1.pdf").arg(rotation),
                               makePdf({{content, "/Rotate " + QByteArray::number(rotation)}}));
    const auto drafts = velquin::PdfReader::analyzePDF(path, fixedStringFinder("Hello"));
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0].source, TextSource::pdfText);
    // −90 counts as a quarter turn, since it normalizes to 270.
    const bool quarter = rotation == 90 || rotation == 270 || rotation == -90;
    // Quarter turns swap the reported page size to 792 × 612 points.
    EXPECT_EQ(drafts[0].size, quarter ? QSizeF(792, 612) : QSizeF(612, 792)) << rotation;
    ASSERT_EQ(drafts[0].located.size(), 1u) << rotation;
    ASSERT_EQ(drafts[0].located[0].boxes.size(), 1u) << rotation;
    const NormalizedRect box = drafts[0].located[0].boxes[0];
    const NormalizedRect expected = onDisplayedPage(reference, rotation);
    // A tolerance of 0.01 of the page is about 6 to 8 points.
    EXPECT_NEAR(box.x, expected.x, 0.01) << rotation;
    EXPECT_NEAR(box.y, expected.y, 0.01) << rotation;
    EXPECT_NEAR(box.width, expected.width, 0.01) << rotation;
    EXPECT_NEAR(box.height, expected.height, 0.01) << rotation;
  }
}

TEST_F(PdfReader, QpdfRotationMatchesTheTable) {
  const QString plain = write("plain.pdf", makePdf({{textContent({"Hello Velquin World"})}}));
  const NormalizedRect reference = velquin::PdfReader::analyzePDF(plain, fixedStringFinder("Hello"))[0].located[0].boxes[0];
  const QString turned = folderPath("qpdf90.pdf");
  // qpdf's --rotate=+90 turns the page by 90 degrees, so its box must match the table's 90 row.
  runToolOrFail("qpdf", {"--rotate=+90", plain, turned});
  const auto drafts = velquin::PdfReader::analyzePDF(turned, fixedStringFinder("Hello"));
  ASSERT_EQ(drafts[0].located[0].boxes.size(), 1u);
  const NormalizedRect expected = onDisplayedPage(reference, 90);
  EXPECT_NEAR(drafts[0].located[0].boxes[0].x, expected.x, 0.01);
  EXPECT_NEAR(drafts[0].located[0].boxes[0].y, expected.y, 0.01);
}

TEST_F(PdfReader, BoxesAreRelativeToTheCropBox) {
  // The text sits at x = 50, so a crop box that cuts 40 points from the left leaves it 10 points
  // from the cropped edge.
  const QByteArray content = textContent({"Hello Velquin World"}, 50, 700);
  const auto full = velquin::PdfReader::analyzePDF(write("full.pdf", makePdf({{content}})), fixedStringFinder("Hello"));
  const auto cropped = velquin::PdfReader::analyzePDF(
      write("cropped.pdf", makePdf({{content, "/CropBox [40 0 612 792]"}})), fixedStringFinder("Hello"));
  // The crop width is 612 − 40 = 572, and the height is unchanged.
  EXPECT_EQ(cropped[0].size, QSizeF(572, 792));
  const NormalizedRect fullBox = full[0].located[0].boxes[0];
  const NormalizedRect croppedBox = cropped[0].located[0].boxes[0];
  EXPECT_NEAR(fullBox.x * 612, 50, 1.0);
  // 50 − 40 = 10 points into the cropped page.
  EXPECT_NEAR(croppedBox.x * 572, 10, 1.0);
  EXPECT_NEAR(croppedBox.width * 572, fullBox.width * 612, 0.01);
  // The crop box still spans y from 0 to 792, so vertical fractions are unchanged.
  EXPECT_NEAR(croppedBox.y, fullBox.y, 1e-6);
}

TEST_F(PdfReader, DetectionAcrossTwoLinesGetsTwoBoxes) {
  const QString path = write("lines.pdf", makePdf({{textContent({"IBAN IT60 X054 2811", "1010 0000 0123 456"})}}));
  // The searched text crosses the line break as "\n", which is how the page text joins its lines.
  const auto drafts = velquin::PdfReader::analyzePDF(path, fixedStringFinder("2811\n1010"));
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0].text, "IBAN IT60 X054 2811\n1010 0000 0123 456");
  ASSERT_EQ(drafts[0].located.size(), 1u);
  const auto& boxes = drafts[0].located[0].boxes;
  ASSERT_EQ(boxes.size(), 2u);
  // The first box is on the upper line and to the right, where "2811" ends that line; the second
  // starts the next line at the left.
  EXPECT_LT(boxes[0].y, boxes[1].y);
  EXPECT_GT(boxes[0].x, boxes[1].x);
}

TEST_F(PdfReader, TextLayerThresholdChoosesTheSource) {
  // Both pages use 24-point text at (72, 700).
  const auto nine = velquin::PdfReader::analyzePDF(
      write("nine.pdf", makePdf({{textContent({"123 456 789"}, 72, 700, 24)}})), fixedStringFinder("x"));
  const auto ten = velquin::PdfReader::analyzePDF(
      write("ten.pdf", makePdf({{textContent({"123    456   7890"}, 72, 700, 24)}})), fixedStringFinder("x"));
  // Nine non-whitespace characters fall back to recognition, whose text still holds the digits;
  // ten, with the extra spaces not counted, keep the PDF text.
  EXPECT_EQ(nine[0].source, TextSource::ocr);
  EXPECT_TRUE(nine[0].text.contains("123 456 789")) << nine[0].text.toStdString();
  EXPECT_EQ(nine[0].size, QSizeF(612, 792));
  EXPECT_EQ(ten[0].source, TextSource::pdfText);
}

TEST_F(PdfReader, OpeningFailuresTable) {
  const QString plain = write("plain.pdf", makePdf({{textContent({"Riservato: IT60 X054 2811 1010"})}}));
  const QString userLocked = folderPath("user.pdf");
  const QString ownerOnly = folderPath("owner.pdf");
  runToolOrFail("qpdf", {"--encrypt", "user", "owner", "256", "--", plain, userLocked});
  // An empty user password with an owner password gives a file that opens without a password, so
  // it must analyze.
  runToolOrFail("qpdf", {"--encrypt", "", "owner", "256", "--", plain, ownerOnly});
  // Each row is a path and the error case analyzePDF must throw for it; the last row has two real
  // pages and one reference to an absent object, which must be unreadable rather than partly read.
  const std::pair<QString, AnalysisError::Case> cases[] = {
      {userLocked, AnalysisError::Case::passwordProtected},
      {write("empty.pdf", makePdf({})), AnalysisError::Case::noPages},
      {write("notes.pdf", "IBAN IT60 X054 2811 1010 0000 0123 456"), AnalysisError::Case::unreadable},
      {folderPath("missing.pdf"), AnalysisError::Case::unreadable},
      {write("kid.pdf", makePdf({{textContent({"first page text here"})}, {textContent({"second page text"})}}, 1)),
       AnalysisError::Case::unreadable},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(failureOf([&] { velquin::PdfReader::analyzePDF(path, fixedStringFinder("x")); }), expected) << path.toStdString();
  }
  const auto opened = velquin::PdfReader::analyzePDF(ownerOnly, fixedStringFinder("IT60"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].located.size(), 1u);

  // A thumbnail of the locked file gives nothing; the owner-only file still gives one.
  EXPECT_FALSE(PageRenderer::thumbnail(userLocked, SupportedFileKind::pdf, 0, 160));
  EXPECT_TRUE(PageRenderer::thumbnail(ownerOnly, SupportedFileKind::pdf, 0, 160));
}

TEST_F(PdfReader, ScannedIbanGoesThroughRecognition) {
  const QString iban = QStringLiteral("IT60 X054 2811 1010 0000 0123 456");
  // A 640 × 120 picture with two lines of text, turned into a one-page PDF that has no text layer.
  const QImage scan = testing::drawText({640, 120}, {QStringLiteral("Coordinate bancarie"), iban});
  const QString png = folderPath("scan.png");
  ASSERT_TRUE(scan.save(png));
  const QString pdf = folderPath("scan.pdf");
  runToolOrFail("img2pdf", {png, "-o", pdf});
  std::vector<std::pair<int, int>> progress;
  const auto drafts =
      velquin::PdfReader::analyzePDF(pdf, fixedStringFinder(iban), [&](int index, int count) { progress.emplace_back(index, count); });
  // One progress call, index 0 of count 1, for the single page.
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 1}}));
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0].source, TextSource::ocr);
  // The page size keeps the picture's aspect ratio, 640/120 ≈ 5.33.
  EXPECT_NEAR(drafts[0].size.width() / drafts[0].size.height(), 640.0 / 120.0, 0.01);
  ASSERT_EQ(drafts[0].located.size(), 1u) << drafts[0].text.toStdString();
  ASSERT_FALSE(drafts[0].located[0].boxes.empty());
  const NormalizedRect box = drafts[0].located[0].boxes[0];
  // Box fractions are checked in picture pixels: y within 10 of 51, and width over 200 of 640.
  EXPECT_NEAR(box.y * 120, 20 + 28 + 3, 10);
  EXPECT_GT(box.width * 640, 200);
}

TEST_F(PdfReader, ProgressBeforeEveryPage) {
  const QString path = write("three.pdf", makePdf({{textContent({"page one has enough text"})},
                                                   {textContent({"page two has enough text"})},
                                                   {textContent({"page three has enough text"})}}));
  std::vector<std::pair<int, int>> progress;
  const auto drafts = velquin::PdfReader::analyzePDF(path, fixedStringFinder("two"), [&](int index, int count) {
    progress.emplace_back(index, count);
  });
  // Progress is reported once before each page, as index and page count.
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
  ASSERT_EQ(drafts.size(), 3u);
  // A page without a match still gives a draft, with nothing located.
  EXPECT_TRUE(drafts[0].located.empty());
  EXPECT_EQ(drafts[1].located.size(), 1u);
}

TEST_F(PdfReader, RenderingAndThumbnails) {
  const QString letter = write("letter.pdf", makePdf({{textContent({"Letter page text"})}}));
  const auto document = PageRenderer::openDocument(letter);
  ASSERT_TRUE(document);
  const auto page = document->page(0);
  // The default render of a letter page is 2550 × 3300, the automaticScale size checked in
  // RotationAndRenderSizeTables.
  const QImage rendered = PageRenderer::render(*page);
  EXPECT_EQ(rendered.size(), QSize(2550, 3300));
  EXPECT_EQ(rendered.format(), QImage::Format_RGB32);
  // A pixel near the bottom-right corner, away from the text, is the white background.
  EXPECT_EQ(QColor(rendered.pixel(2500, 3200)), QColor(Qt::white));

  const auto thumbnail = PageRenderer::thumbnail(letter, SupportedFileKind::pdf, 0, 160);
  ASSERT_TRUE(thumbnail);
  // 160 bounds the longer side: 612/792 × 160 ≈ 123.6 → 124.
  EXPECT_EQ(thumbnail->size(), QSize(124, 160));
  // There is no page 1, and the word and text kinds give no thumbnail.
  EXPECT_FALSE(PageRenderer::thumbnail(letter, SupportedFileKind::pdf, 1, 160));
  EXPECT_FALSE(PageRenderer::thumbnail(letter, SupportedFileKind::word, 0, 160));
  EXPECT_FALSE(PageRenderer::thumbnail(letter, SupportedFileKind::text, 0, 160));

  QImage photo(4000, 3000, QImage::Format_RGB32);
  photo.fill(Qt::darkCyan);
  const QString photoPath = folderPath("photo.jpg");
  ASSERT_TRUE(photo.save(photoPath));
  // The bound 160.9 is not rounded up: 4000 × 3000 gives 160 × 120.
  const auto photoThumbnail = PageRenderer::thumbnail(photoPath, SupportedFileKind::image, 0, 160.9);
  ASSERT_TRUE(photoThumbnail);
  EXPECT_EQ(photoThumbnail->size(), QSize(160, 120));
  // At scale 1 a picture keeps its own size and a PDF page gives one pixel per point.
  EXPECT_EQ(PageRenderer::image(photoPath, SupportedFileKind::image, 0, 1)->size(), QSize(4000, 3000));
  EXPECT_EQ(PageRenderer::image(letter, SupportedFileKind::pdf, 0, 1)->size(), QSize(612, 792));

  // A zero-width crop box: render gives a null image, and analyzePDF reports unreadable.
  const QString flat = write("flat.pdf", makePdf({{"", "/CropBox [0 0 0 400]"}}));
  const auto flatDocument = PageRenderer::openDocument(flat);
  EXPECT_TRUE(PageRenderer::render(*flatDocument->page(0)).isNull());
  EXPECT_EQ(failureOf([&] { velquin::PdfReader::analyzePDF(flat, fixedStringFinder("x")); }), AnalysisError::Case::unreadable);
}

// The PDF library sets up part of its process-wide state the first time a page is
// displayed; pages read on many threads at once, as the first pages of the
// process, must neither crash nor lose text.
TEST_F(PdfReader, FirstPagesOfTheProcessReadOnManyThreadsAtOnce) {
  const QString path = write("first.pdf", makePdf({{textContent({"Hello Velquin World"})}}));
  constexpr int kThreads = 16;
  // The latch holds each thread after it has its page until all 16 do, so the first text
  // extractions start together.
  std::latch allOpened(kThreads);
  std::vector<QString> texts(kThreads);
  std::vector<std::thread> readers;
  for (int index = 0; index < kThreads; ++index) {
    // Only index is captured by value; the vectors outlive the threads because all are joined
    // before the test returns.
    readers.emplace_back([&, index] {
      const auto document = PageRenderer::openDocument(path);
      const auto page = document->page(0);
      allOpened.arrive_and_wait();
      // Each thread writes only its own slot, so no lock is needed.
      texts[static_cast<std::size_t>(index)] = PdfTextLayer(*page).text();
    });
  }
  for (auto& reader : readers) reader.join();
  for (const QString& text : texts) EXPECT_EQ(text, "Hello Velquin World");
}

TEST_F(PdfReader, EachCallOpensItsOwnDocument) {
  // Two pages: threads 0 and 2 take thumbnails of page 0, threads 1 and 3 of page 1.
  const QString path = write("shared.pdf", makePdf({{textContent({"Hello Velquin World"})},
                                                    {textContent({"Second page of text"})}}));
  std::vector<std::optional<QImage>> thumbnails(4);
  std::vector<std::size_t> draftCounts(4);
  std::vector<std::thread> callers;
  for (std::size_t index = 0; index < thumbnails.size(); ++index) {
    callers.emplace_back([&, index] {
      thumbnails[index] = PageRenderer::thumbnail(path, SupportedFileKind::pdf, static_cast<int>(index % 2), 160);
      // Each call gets only the path, so concurrent calls work on documents they open themselves.
      draftCounts[index] = velquin::PdfReader::analyzePDF(path, fixedStringFinder("Hello")).size();
    });
  }
  for (auto& caller : callers) caller.join();
  for (std::size_t index = 0; index < thumbnails.size(); ++index) {
    ASSERT_TRUE(thumbnails[index]) << index;
    // Both pages are letter size, so every thumbnail is 124 × 160.
    EXPECT_EQ(thumbnails[index]->size(), QSize(124, 160));
    EXPECT_EQ(draftCounts[index], 2u);
  }
}

}  // namespace
}  // namespace velquin

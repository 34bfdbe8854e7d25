// SPDX-License-Identifier: GPL-3.0-or-later
// The review screen's costs, on files made once per run in a temporary folder:
//   BM_ReviewOpen/0|1      model + view + first paint of a 30-page text PDF with 200
//                          findings in 10 categories, categories closed / all open
//   BM_FirstPage/0|1       open until the first 1400-px page image is stored, for a
//                          text page / a scanned page (150-dpi image)
//   BM_ToggleCategory      toggling a category of 60 findings, rows open, + repaint
//   BM_OpenLargeCategory   opening a category of 10,000 e-mail addresses (one text
//                          file) + repaint
//   BM_TickInLargeCategory ticking one row of that open category, as a click does
//                          (toggle + bring its page) + repaint
//   BM_TextPreview         a 20,000-unit spreadsheet page with 200 marks, built + painted
//   BM_StripThumbnails     15 thumbnails stored: 5 JPEGs of 12 Mpx and 10 PDFs
//   BM_PageThrough         every page of a 300-page scan visited in turn; counters
//                          peak_MB (process peak RSS) and cache_MB (page image bytes)
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "app/review/PagePreview.h"
#include "app/review/ReviewModel.h"
#include "app/review/ReviewView.h"
#include "app/review/TextPreview.h"
#include "app/theme/Theme.h"
#include "bench/support/ProcessMemory.h"
#include "bench/support/WidgetBenchmarkMain.h"

namespace velquin {
namespace {

// The range is counted in UTF-16 units from `start`. For example, "value-7" at 0 gets {0, 7}.
// `boxes` stays empty unless given.
Finding makeFinding(DetectionCategory category, const QString& value, std::int64_t start,
                    std::vector<NormalizedRect> boxes = {}) {
  Finding finding;
  finding.detection = {category, {start, start + value.size()}, value.toStdU16String()};
  finding.boxes = std::move(boxes);
  return finding;
}

// Numbers pages and findings as the analyser does.
AnalyzedDocument numbered(AnalyzedDocument document) {
  // The id keeps counting across pages, so ids are unique in the whole document. Page 0 with 7
  // findings takes 0–6, and page 1 starts at 7. The document is a copy, so the caller's original
  // is untouched.
  std::int64_t id = 0;
  for (std::size_t index = 0; index < document.pages.size(); ++index) {
    document.pages[index].index = static_cast<std::int64_t>(index);
    for (Finding& finding : document.pages[index].findings) {
      finding.id = id++;
      finding.pageIndex = static_cast<std::int64_t>(index);
    }
  }
  return document;
}

// Seeding with the page number gives each page the same image on every run. The 48 bars at a 32-px
// pitch from y 140 end at 1644 + 14 = 1658, inside 1754. Their widths of 600–1099 from x 120 stay
// inside 1240.
QImage scanImage(int page) {
  QImage image(1240, 1754, QImage::Format_RGB32);  // A4 at 150 dpi
  image.fill(QColor(248, 247, 243));
  QPainter painter(&image);
  QRandomGenerator random(static_cast<quint32>(page));
  for (int line = 0; line < 48; ++line) {
    const int width = 600 + static_cast<int>(random.bounded(500));
    painter.fillRect(QRect(120, 140 + line * 32, width, 14), QColor(60, 60, 60));
  }
  return image;
}

// The hues run from index * 60 to index * 60 + 30. For the indices 0–4 used below, that is 0 to
// 270, all valid HSV hues. The per-index seed makes the 400 spots repeat from run to run.
QImage photo(int index) {
  QImage image(4000, 3000, QImage::Format_RGB32);  // 12 Mpx
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 4000, 3000);
  gradient.setColorAt(0, QColor::fromHsv(index * 60, 120, 230));
  gradient.setColorAt(1, QColor::fromHsv(index * 60 + 30, 200, 90));
  painter.fillRect(image.rect(), gradient);
  QRandomGenerator random(static_cast<quint32>(index));
  for (int spot = 0; spot < 400; ++spot) {
    painter.setBrush(QColor::fromRgb(random.generate()));
    painter.drawEllipse(QPoint(random.bounded(4000), random.bounded(3000)), 40, 40);
  }
  return image;
}

void writeTextPdf(const QString& path, int pages) {
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  // At 72 dpi the painter's units are points. The 60 lines at 12 pt from y 50 end at 758, inside
  // the 842-pt height of A4.
  writer.setResolution(72);
  QPainter painter(&writer);
  painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
  for (int page = 0; page < pages; ++page) {
    if (page > 0) writer.newPage();
    for (int line = 0; line < 60; ++line) {
      painter.drawText(QPointF(50, 50 + line * 12),
                       QStringLiteral("Page %1 line %2: payment to mario.rossi@example.it, IBAN IT60X0542811101000000123456")
                           .arg(page + 1)
                           .arg(line + 1));
    }
  }
}

void writeScanPdf(const QString& path, int pages) {
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  // At 150 dpi, 1240 x 1754 painter units cover the A4 page, matching scanImage's size.
  writer.setResolution(150);
  QPainter painter(&writer);
  for (int page = 0; page < pages; ++page) {
    if (page > 0) writer.newPage();
    painter.drawImage(QRect(0, 0, 1240, 1754), scanImage(page));
  }
}

// Pages get only their text source: no text and no findings. Callers add findings and then pass
// the result through numbered().
AnalyzedDocument pdfDocument(const QString& path, int pages, TextSource source = TextSource::pdfText) {
  AnalyzedDocument document;
  document.url = path.toStdString();
  document.kind = SupportedFileKind::pdf;
  document.contentType = QStringLiteral("application/pdf");
  document.pages.resize(static_cast<std::size_t>(pages));
  for (AnalyzedPage& page : document.pages) page.source = source;
  return document;
}

// The files every case reads, made on first use.
struct Corpus {
  // The temporary folder lives as long as the Corpus, so the files stay for the whole run.
  QTemporaryDir folder;
  AnalyzedDocument textPdf;   // 30 pages, 200 findings in 10 categories
  AnalyzedDocument scanPdf;   // 300 scanned pages
  std::vector<AnalyzedDocument> strip;  // 5 JPEGs of 12 Mpx, 10 PDFs

  Corpus() {
    const QString text = folder.filePath("text.pdf");
    writeTextPdf(text, 30);
    textPdf = pdfDocument(text, 30);
    // Pages are filled round-robin, so each of the 10 categories gets 20 findings. 200 = 6 * 30 +
    // 20, so pages 0–19 hold 7 findings and pages 20–29 hold 6. Box tops run from 0.05 to 0.83.
    for (int index = 0; index < 200; ++index) {
      AnalyzedPage& page = textPdf.pages[static_cast<std::size_t>(index % 30)];
      const auto category = allDetectionCategories()[static_cast<std::size_t>(index % 10)];
      page.findings.push_back(makeFinding(category, QStringLiteral("value-%1").arg(index), 0,
                                          {{0.1, 0.05 + 0.02 * (index % 40), 0.4, 0.015}}));
    }
    // Ids are assigned in page order, so id 1 is index 30 (page 0's second finding), not index 1.
    textPdf = numbered(textPdf);

    const QString scan = folder.filePath("scan.pdf");
    writeScanPdf(scan, 300);
    scanPdf = numbered(pdfDocument(scan, 300, TextSource::ocr));

    // The strip holds 15 documents: 5 images first, then 10 PDFs. BM_StripThumbnails waits for
    // that many thumbnails.
    for (int index = 0; index < 5; ++index) {
      const QString path = folder.filePath(QStringLiteral("photo%1.jpg").arg(index));
      photo(index).save(path, "JPEG", 85);
      AnalyzedDocument document;
      document.url = path.toStdString();
      document.kind = SupportedFileKind::image;
      document.contentType = QStringLiteral("image/jpeg");
      document.pages.resize(1);
      strip.push_back(numbered(document));
    }
    for (int index = 0; index < 10; ++index) {
      const QString path = folder.filePath(QStringLiteral("statement%1.pdf").arg(index));
      writeTextPdf(path, 2);
      strip.push_back(numbered(pdfDocument(path, 2)));
    }
  }
};

// The function-local static is built on the first call, and every case shares it afterwards.
Corpus& corpus() {
  static Corpus files;
  return files;
}

// The review as the shell shows it: the view filling a 624 x 500 window.
struct Screen {
  // The window owns the layout and the view through Qt parenting. Destroying `window` therefore
  // destroys `view`, which is only a non-owning pointer.
  explicit Screen(ReviewModel& model) : window(std::make_unique<QWidget>()) {
    auto* layout = new QHBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    view = new ReviewView(model, window.get());
    layout->addWidget(view);
    window->resize(624, 500);
    window->show();
  }
  // Pending events such as show and layout are delivered before repaint() forces a synchronous
  // paint.
  void paint() {
    QCoreApplication::processEvents();
    window->repaint();
  }
  std::unique_ptr<QWidget> window;
  ReviewView* view;
};

// Lets the model's renders run and deliver until `done` holds.
template <class Done>
void renderUntil(ReviewModel& model, Done done) {
  // `done` is checked first, so nothing waits when it already holds. If it never holds, the loop
  // never ends.
  while (!done()) {
    model.waitForRenders();
    QCoreApplication::sendPostedEvents();
  }
}

void waitForCurrentPage(ReviewModel& model) {
  renderUntil(model, [&] { return model.currentPageImage() != nullptr; });
}

void BM_ReviewOpen(benchmark::State& state) {
  const AnalyzedDocument& document = corpus().textPdf;
  // Argument 0 leaves every category closed; argument 1 opens all of them before the view is
  // built.
  const bool open = state.range(0) == 1;
  for (auto _ : state) {
    // The render callback given here returns an empty optional for every request.
    ReviewModel model({document}, std::nullopt, {}, [](const QString&, SupportedFileKind, int, double, const RenderStop&) {
      return std::optional<QImage>();
    });
    if (open) {
      for (DetectionCategory category : allDetectionCategories()) model.toggleExpanded(category);
    }
    Screen screen(model);
    screen.paint();
  }
}
BENCHMARK(BM_ReviewOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FirstPage(benchmark::State& state) {
  // Argument 0 uses the text PDF and argument 1 the scanned one. UseRealTime reports wall-clock
  // time rather than the CPU time of this thread.
  const AnalyzedDocument& document = state.range(0) == 0 ? corpus().textPdf : corpus().scanPdf;
  for (auto _ : state) {
    ReviewModel model({document}, std::nullopt, {});
    Screen screen(model);
    waitForCurrentPage(model);
  }
}
BENCHMARK(BM_FirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ToggleCategory(benchmark::State& state) {
  AnalyzedDocument document = corpus().textPdf;
  for (AnalyzedPage& page : document.pages) {
    // After this filter only ids 0–59 remain. In page order these span pages 0–8: 8 pages of 7
    // findings, then 4. All become phones and are renumbered.
    std::erase_if(page.findings, [](const Finding& finding) { return finding.id >= 60; });
    for (Finding& finding : page.findings) finding.detection.category = DetectionCategory::phone;
  }
  document = numbered(document);
  ReviewModel model({document}, std::nullopt, {}, [](const QString&, SupportedFileKind, int, double, const RenderStop&) {
    return std::optional<QImage>();
  });
  // The category is opened before the view exists, so every toggle below repaints open rows.
  model.toggleExpanded(DetectionCategory::phone);
  Screen screen(model);
  screen.paint();
  state.counters["findings"] = static_cast<double>(model.selection().findingCount());
  for (auto _ : state) {
    model.toggleCategory(DetectionCategory::phone);
    screen.paint();
  }
}
BENCHMARK(BM_ToggleCategory)->Unit(benchmark::kMillisecond);

// One text file of 10,000 addresses, one finding each.
AnalyzedDocument manyAddresses() {
  AnalyzedDocument document;
  document.url = "/bench/addresses.txt";
  document.kind = SupportedFileKind::text;
  document.pages.resize(1);
  QString& text = document.pages[0].text;
  for (int index = 0; index < 10000; ++index) {
    const QString address = QStringLiteral("person%1@example.com").arg(index);
    document.pages[0].findings.push_back(makeFinding(DetectionCategory::email, address, text.size()));
    text += address + QLatin1Char('\n');
  }
  return numbered(document);
}

void BM_OpenLargeCategory(benchmark::State& state) {
  const AnalyzedDocument document = manyAddresses();
  ReviewModel model({document}, std::nullopt, {});
  Screen screen(model);
  screen.paint();
  for (auto _ : state) {
    model.toggleExpanded(DetectionCategory::email);
    screen.paint();
    // Closing again is untimed, so every timed step opens a closed category.
    state.PauseTiming();
    model.toggleExpanded(DetectionCategory::email);
    screen.paint();
    state.ResumeTiming();
  }
  state.counters["findings"] = static_cast<double>(model.selection().findingCount());
}
BENCHMARK(BM_OpenLargeCategory)->Unit(benchmark::kMillisecond);

void BM_TickInLargeCategory(benchmark::State& state) {
  const AnalyzedDocument document = manyAddresses();
  ReviewModel model({document}, std::nullopt, {});
  model.toggleExpanded(DetectionCategory::email);
  Screen screen(model);
  screen.paint();
  // The item is copied once, and each iteration flips the same row's tick back and forth.
  const BatchSelection::Item item = model.selection().groups().front().items[5];
  for (auto _ : state) {
    model.toggleItem(static_cast<int>(item.file), item.finding.id);
    model.jumpToItem(item);
    screen.paint();
  }
  state.counters["findings"] = static_cast<double>(model.selection().findingCount());
}
BENCHMARK(BM_TickInLargeCategory)->Unit(benchmark::kMillisecond);

void BM_TextPreview(benchmark::State& state) {
  QString text;
  std::vector<Finding> findings;
  // Row 0's prefix "Row 0\tMario Rossi\t" is 18 units long, so its IBAN starts at 18. A row is
  // 54–56 units, so the 200 marked rows end near 11,000, well before the truncation to 20,000.
  for (int row = 0; text.size() < 20000; ++row) {
    const QString iban = QStringLiteral("IT60X05428111010000001%1").arg(row, 5, 10, QChar('0'));
    QString line = QStringLiteral("Row %1\tMario Rossi\t").arg(row);
    if (findings.size() < 200) findings.push_back(makeFinding(DetectionCategory::iban, iban, text.size() + line.size()));
    line += iban + QStringLiteral("\t1200.00\n");
    text += line;
  }
  text.truncate(20000);
  AnalyzedDocument document;
  document.url = "/bench/book.xlsx";
  document.kind = SupportedFileKind::spreadsheet;
  document.pages.resize(1);
  document.pages[0].text = text;
  document.pages[0].findings = findings;
  document = numbered(document);
  ReviewModel model({document}, std::nullopt, {});
  Screen screen(model);
  screen.paint();
  // Only the preview's refresh and repaint are timed; building the model and the screen happens
  // before the loop.
  TextPreview& preview = *screen.view->pagePreview()->textPreview();
  for (auto _ : state) {
    preview.refresh();
    preview.repaint();
  }
  state.counters["marks"] = static_cast<double>(findings.size());
}
BENCHMARK(BM_TextPreview)->Unit(benchmark::kMillisecond);

void BM_StripThumbnails(benchmark::State& state) {
  for (auto _ : state) {
    // A new model each iteration means no thumbnail carries over. The wait ends when all 15 are
    // stored.
    ReviewModel model(corpus().strip, std::nullopt, {});
    model.loadThumbnails();
    renderUntil(model, [&] { return model.thumbnails().size() == corpus().strip.size(); });
  }
}
BENCHMARK(BM_StripThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PageThrough(benchmark::State& state) {
  const AnalyzedDocument& document = corpus().scanPdf;
  for (auto _ : state) {
    // The peak is reset per iteration, so peak_MB covers only this model's page-through.
    bench::resetPeakMemory();
    ReviewModel model({document}, std::nullopt, {});
    Screen screen(model);
    std::int64_t cacheBytes = 0;
    for (int page = 0; page < static_cast<int>(document.pages.size()); ++page) {
      model.setPage(page);
      waitForCurrentPage(model);
      screen.paint();
      // The largest cache size seen after any page is kept, not just the size at the end.
      cacheBytes = std::max(cacheBytes, model.pageImages().bytes());
    }
    state.counters["peak_MB"] = bench::peakMemoryMegabytes();
    state.counters["cache_MB"] = static_cast<double>(cacheBytes) / (1024.0 * 1024.0);
  }
}
BENCHMARK(BM_PageThrough)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace velquin

int main(int argc, char** argv) {
  velquin::setMonospaceFamily(QStringLiteral("DejaVu Sans Mono"));
  return velquin::bench::runBenchmarksInWidgetApplication(argc, argv);
}

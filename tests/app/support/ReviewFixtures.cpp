// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReviewFixtures.h"

#include <QPainter>
#include <QPdfWriter>

namespace velquin::testing {

// Builds a lone detection whose UTF-16 range starts at `start` and is as long as `value`: "Rossi"
// at 7 gives {7, 12}. Its id and pageIndex are left as they are; document() sets both.
Finding finding(DetectionCategory category, const QString& value, std::int64_t start,
                std::vector<NormalizedRect> boxes) {
  Finding result;
  result.detection.category = category;
  result.detection.value = value.toStdU16String();
  // QString::size counts UTF-16 code units, the unit the range is measured in, so a character
  // outside the Basic Multilingual Plane widens the range by two.
  result.detection.utf16Range = {start, start + value.size()};
  result.boxes = std::move(boxes);
  return result;
}

namespace {

// The MIME type used when the caller passes none. Every enumerator has a case; the empty string
// after the switch is reached only by a value outside them.
QString defaultContentType(SupportedFileKind kind) {
  switch (kind) {
    case SupportedFileKind::image: return QStringLiteral("image/png");
    case SupportedFileKind::pdf: return QStringLiteral("application/pdf");
    case SupportedFileKind::text: return QStringLiteral("text/plain");
    case SupportedFileKind::word:
      return QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    case SupportedFileKind::spreadsheet:
      return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  }
  return {};
}

}  // namespace

AnalyzedDocument document(const QString& path, SupportedFileKind kind, std::vector<PageSpec> pages,
                          QString contentType, std::int64_t embeddedImageCount) {
  AnalyzedDocument result;
  result.url = path.toStdString();
  result.kind = kind;
  result.contentType = contentType.isEmpty() ? defaultContentType(kind) : contentType;
  result.embeddedImageCount = embeddedImageCount;
  // One counter for the whole document, not one per page: two findings on page 0 and one on page 1
  // get ids 0, 1 and 2.
  std::int64_t id = 0;
  for (std::size_t index = 0; index < pages.size(); ++index) {
    AnalyzedPage page;
    page.index = static_cast<std::int64_t>(index);
    page.label = pages[index].label;
    page.source = pages[index].source;
    page.text = pages[index].text;
    // Text-based kinds have no page geometry and get a zero size; every other kind gets 595 x 842,
    // A4 in points.
    page.size = isTextBased(kind) ? QSizeF(0, 0) : QSizeF(595, 842);
    // Each spec finding is copied, then stamped with its id and its page's index.
    for (Finding found : pages[index].findings) {
      found.id = id++;
      found.pageIndex = page.index;
      page.findings.push_back(std::move(found));
    }
    result.pages.push_back(std::move(page));
  }
  return result;
}

std::vector<AnalyzedDocument> plainFiles(int count) {
  std::vector<AnalyzedDocument> files;
  for (int index = 1; index <= count; ++index) {
    // The braces build a PageSpec whose text is "plain"; the other fields keep their defaults.
    files.push_back(document(QStringLiteral("/tmp/file%1.txt").arg(index), SupportedFileKind::text,
                             {{QStringLiteral("plain")}}));
  }
  return files;
}

// Bars are fractions of the page: {0.1, 0.5, 0.2, 0.05} on a 600 x 800 image fills the rectangle
// at (60, 400), 120 x 40, in black.
QImage pageImage(QSize size, const std::vector<NormalizedRect>& bars, QColor paper) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(paper);
  QPainter painter(&image);
  for (const NormalizedRect& bar : bars) {
    painter.fillRect(QRectF(bar.x * size.width(), bar.y * size.height(), bar.width * size.width(),
                            bar.height * size.height()),
                     Qt::black);
  }
  return image;
}

QString writePng(const QTemporaryDir& folder, const QString& name, const QImage& image) {
  const QString path = folder.filePath(name);
  // The result of save is not checked; the path is returned either way.
  image.save(path, "PNG");
  return path;
}

QString writePdf(const QTemporaryDir& folder, const QString& name, const std::vector<QStringList>& pages) {
  const QString path = folder.filePath(name);
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  // At 72 dots per inch one painter unit is one PDF point, so the first line sits 50 pt from the
  // left and 60 pt from the top of a 595 x 842 page.
  writer.setResolution(72);
  QPainter painter(&writer);
  painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
  for (std::size_t index = 0; index < pages.size(); ++index) {
    // The writer already holds one page, so a new page is started only before the second and later
    // ones.
    if (index > 0) writer.newPage();
    qreal y = 60;
    for (const QString& line : pages[index]) {
      painter.drawText(QPointF(50, y), line);
      // Lines are 24 units apart, enough for the 14-point font.
      y += 24;
    }
  }
  // Ending the painter finishes the PDF before its path is handed back.
  painter.end();
  return path;
}

}  // namespace velquin::testing

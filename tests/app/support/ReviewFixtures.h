// SPDX-License-Identifier: GPL-3.0-or-later
// Builders of analysed documents for the review tests, and real files to point
// them at: PNG pages drawn with QPainter and PDFs written by QPdfWriter.
//
// finding() places one detection; page() and document() number pages and finding
// ids the way the analyser does (pages 0, 1, ...; ids over the whole document in
// page order). documents are kept plain: no file is read unless a test renders.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <vector>

#include "library/documents/AnalyzedDocument.h"

namespace velquin::testing {

Finding finding(DetectionCategory category, const QString& value, std::int64_t start = 0,
                std::vector<NormalizedRect> boxes = {});

struct PageSpec {
  QString text = {};
  std::vector<Finding> findings = {};
  std::optional<QString> label = std::nullopt;
  TextSource source = TextSource::plainText;
};

// `contentType` empty: derived from the kind (image/png, application/pdf, text/plain, ...).
AnalyzedDocument document(const QString& path, SupportedFileKind kind, std::vector<PageSpec> pages,
                          QString contentType = {}, std::int64_t embeddedImageCount = 0);

// `count` one-page text documents named file1.txt ... without findings.
std::vector<AnalyzedDocument> plainFiles(int count);

// A white page `size` px large with a black bar at each of `bars` (fractions).
QImage pageImage(QSize size, const std::vector<NormalizedRect>& bars = {}, QColor paper = Qt::white);
// Writes `image` as PNG; returns the path.
QString writePng(const QTemporaryDir& folder, const QString& name, const QImage& image);
// A PDF of A4 pages, each showing its lines of text; returns the path.
QString writePdf(const QTemporaryDir& folder, const QString& name, const std::vector<QStringList>& pages);

}  // namespace velquin::testing

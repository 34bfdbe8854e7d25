// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/PdfLibraryStartup.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <poppler-qt6.h>

#include <array>
#include <memory>

namespace velquin {

namespace {

// Messages below warning level in this category are off unless logging rules turn them on, so the
// debug line below is normally silent.
Q_LOGGING_CATEGORY(pdfLog, "pdf", QtWarningMsg)

void reportLibraryMessage(const QString&, const QVariant&) {
  qCDebug(pdfLog) << "the PDF library reported a problem with a document";
}

// A document of one empty page, one point square, with a correct
// cross-reference table.
QByteArray emptyPageDocument() {
  // Object numbers follow array order, 1 to 3, matching the references inside them.
  const std::array<QByteArray, 3> objects{
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] >>",
  };
  QByteArray pdf = "%PDF-1.4\n";
  QByteArray table = "xref\n0 4\n0000000000 65535 f \n";
  for (std::size_t index = 0; index < objects.size(); ++index) {
    // The offset is taken before the object is appended, so each entry points at the start of its
    // object; offsets are written as ten digits.
    table += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
    pdf += QByteArray::number(static_cast<int>(index) + 1) + " 0 obj\n" + objects[index] + "\nendobj\n";
  }
  // The table begins right after the last object, which is the offset startxref must give.
  const qsizetype tableOffset = pdf.size();
  return pdf + table + "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(tableOffset) +
         "\n%%EOF\n";
}

}  // namespace

void startPdfLibrary() {
  // A function-local static is initialized once even when several threads call at the same time;
  // the others wait until the lambda returns.
  static const bool started = [] {
    Poppler::setDebugErrorFunction(&reportLibraryMessage, QVariant());
    // Displaying a page, here to read its text, creates the shared profiles.
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(emptyPageDocument());
    if (document) {
      // Reading the text displays the page, which creates the profiles.
      if (const std::unique_ptr<Poppler::Page> page = document->page(0)) page->textList();
    }
    return true;
  }();
  (void)started;
}

}  // namespace velquin

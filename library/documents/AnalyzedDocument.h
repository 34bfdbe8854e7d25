// SPDX-License-Identifier: GPL-3.0-or-later
// One analysed file: where it lies, its kind and type, and its pages.
//
// `url` is the local path of the analysed file. `contentType` is the file's
// canonical MIME type name as FileKinds::contentTypeOf gives it (for example
// "application/pdf"). `pages[i].index == i`, finding ids run 0, 1, 2, ... in
// allFindings() order, and only image and PDF pages carry boxes. Built once by the
// analyser, then only read.
#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "library/documents/AnalyzedPage.h"
#include "library/documents/Finding.h"
#include "library/documents/SupportedFileKind.h"

namespace velquin {

struct AnalyzedDocument {
  std::filesystem::path url;
  SupportedFileKind kind = SupportedFileKind::text;
  QString contentType;
  std::vector<AnalyzedPage> pages;
  std::int64_t embeddedImageCount = 0;

  // The findings of all pages in page order, so in ascending id.
  std::vector<Finding> allFindings() const;

  // For images and PDFs, the findings of allFindings() that are not located
  // (no box, or only empty ones), in that order; always empty for text, word and spreadsheet documents.
  std::vector<Finding> unlocatedFindings() const;

  friend bool operator==(const AnalyzedDocument&, const AnalyzedDocument&) = default;
};

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/documents/AnalyzedDocument.h"

namespace velquin {

// Concatenates the pages' findings in page order and keeps each page's own order.
std::vector<Finding> AnalyzedDocument::allFindings() const {
  std::vector<Finding> findings;
  for (const AnalyzedPage& page : pages) {
    findings.insert(findings.end(), page.findings.begin(), page.findings.end());
  }
  return findings;
}

std::vector<Finding> AnalyzedDocument::unlocatedFindings() const {
  std::vector<Finding> unlocated;
  // When isTextBased(kind) holds, the result is empty without looking at any finding.
  if (isTextBased(kind)) {
    return unlocated;
  }
  for (const AnalyzedPage& page : pages) {
    for (const Finding& finding : page.findings) {
      // Finding::isLocated decides, and the kept findings stay in allFindings() order.
      if (!finding.isLocated()) {
        unlocated.push_back(finding);
      }
    }
  }
  return unlocated;
}

}  // namespace velquin

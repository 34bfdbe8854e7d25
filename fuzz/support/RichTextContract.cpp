// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/support/RichTextContract.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "library/office/DocxReader.h"
#include "library/office/DocxWriter.h"
#include "library/office/ZipArchive.h"

namespace velquin::fuzz {

namespace {

// Judges a single UTF-16 unit; writableText removes surrogates before calling this, so only
// characters of the basic plane are judged here.
bool writtenByDocx(char32_t c) {
  if (c == 0xFFFC || c == 0xFFFE || c == 0xFFFF) return false;
  return c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r';
}

// The text as the docx writer keeps it.
QString writableText(const QString& text) {
  QString kept;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar unit = text[i];
    // A well-formed surrogate pair is kept whole without asking writtenByDocx, so every
    // supplementary character counts as written; a lone high or low surrogate is dropped.
    if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      kept += unit;
      kept += text[++i];
    } else if (!unit.isSurrogate() && writtenByDocx(unit.unicode())) {
      kept += unit;
    }
  }
  // A non-empty result gets one final line feed unless it already ends with one: "ab" becomes
  // "ab\n", "ab\n" stays as it is, and an empty text stays empty.
  if (!kept.isEmpty() && !kept.endsWith(u'\n')) kept += u'\n';
  return kept;
}

}  // namespace

void checkRichText(const RichText& text) {
  qsizetype covered = 0;
  const RichTextRun* previous = nullptr;
  for (const RichTextRun& run : text.runs()) {
    // covered is the end of the runs checked so far, so each run must start where the previous one
    // ended; runs (0,3),(3,2) pass, while (0,3),(4,2) fail here.
    VELQUIN_FUZZ_CHECK(run.start == covered, "runs leave a gap or overlap");
    VELQUIN_FUZZ_CHECK(run.length > 0, "empty run");
    VELQUIN_FUZZ_CHECK(!previous || !(previous->attributes == run.attributes), "adjacent runs are equal");
    if (run.attributes.attachment) {
      // The i < text.length() bound keeps an overlong run from indexing past the text; such a run
      // is still caught by the coverage check after the loop.
      for (qsizetype i = run.start; i < run.start + run.length && i < text.length(); ++i) {
        VELQUIN_FUZZ_CHECK(text.text()[i] == QChar(0xFFFC), "attachment run over other text");
      }
    }
    covered += run.length;
    previous = &run;
  }
  VELQUIN_FUZZ_CHECK(covered == text.length(), "runs do not cover the text");
}

void checkDocxRoundTrip(const RichText& text) {
  // The bytes go through the whole path: written as docx, opened as a ZIP, then read by the docx
  // reader; any exception thrown here is not caught in this function.
  const QByteArray docx = docxData(text);
  const ZipArchive archive(std::vector<std::uint8_t>(docx.begin(), docx.end()));
  const RichText reread = readDocx(archive);
  checkRichText(reread);
  VELQUIN_FUZZ_CHECK(reread.text() == writableText(text.text()), "docx copy reads back to another text");
}

}  // namespace velquin::fuzz

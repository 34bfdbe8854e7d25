// SPDX-License-Identifier: GPL-3.0-or-later
// The review's wording: summaries, labels, headers, page bar, notes and buttons.
#include <gtest/gtest.h>

#include "ReviewFixtures.h"
#include "app/review/ReviewTexts.h"

namespace velquin {
namespace {

using testing::document;
using testing::finding;
using testing::PageSpec;
namespace T = ReviewTexts;

// Spreads findings round-robin: finding i goes on page i % pages, and the first `scanned` pages
// are marked as OCR. For example, (4, 6, 2) gives pages with 2, 2, 1 and 1 findings, pages 0 and 1
// scanned.
std::vector<PageSpec> pagesWithFindings(int pages, int findings, int scanned = 0) {
  std::vector<PageSpec> specs(static_cast<std::size_t>(pages));
  for (int index = 0; index < findings; ++index) {
    specs[static_cast<std::size_t>(index % pages)].findings.push_back(
        finding(DetectionCategory::email, QStringLiteral("a@b.it")));
  }
  for (int index = 0; index < scanned; ++index) specs[static_cast<std::size_t>(index)].source = TextSource::ocr;
  return specs;
}

struct SummaryCase {
  AnalyzedDocument document;
  QString summary;
};

TEST(ReviewTexts, DocumentSummariesFollowTheKind) {
  const std::vector<SummaryCase> cases = {
      {document("/d/shot.png", SupportedFileKind::image, pagesWithFindings(1, 1)), "PNG · 1 item found"},
      {document("/d/anim.gif", SupportedFileKind::image, pagesWithFindings(1, 0), "image/gif"),
       "GIF · 0 items found"},
      {document("/d/anim.gif", SupportedFileKind::image, pagesWithFindings(12, 3), "image/gif"),
       "GIF · 12 frames · 3 items found"},
      {document("/d/scan.tiff", SupportedFileKind::image, pagesWithFindings(3, 0), "image/tiff"),
       "TIFF · 3 pages · 0 items found"},
      {document("/d/invoice.pdf", SupportedFileKind::pdf, pagesWithFindings(4, 6, 2)),
       "PDF · 4 pages · 2 scanned · 6 items found"},
      {document("/d/one.pdf", SupportedFileKind::pdf, pagesWithFindings(1, 0)), "PDF · 1 page · 0 items found"},
      {document("/d/odd.PdF", SupportedFileKind::pdf, pagesWithFindings(2, 1)), "PDF · 2 pages · 1 item found"},
      {document("/d/book.xlsx", SupportedFileKind::spreadsheet, pagesWithFindings(3, 5)),
       "XLSX · 3 sheets · 5 items found"},
      {document("/d/book.xlsx", SupportedFileKind::spreadsheet, pagesWithFindings(1, 0)),
       "XLSX · 1 sheet · 0 items found"},
      {document("/d/letter.docx", SupportedFileKind::word, pagesWithFindings(1, 2)), "DOCX · 2 items found"},
      {document("/d/notes", SupportedFileKind::text, pagesWithFindings(1, 0)), "Text · 0 items found"},
      {document("/d/.env", SupportedFileKind::text, pagesWithFindings(1, 0)), "Text · 0 items found"},
      {document("/d/photo", SupportedFileKind::image, pagesWithFindings(1, 0)), "Image · 0 items found"},
      {document("/d/archive.tar.gz", SupportedFileKind::text, pagesWithFindings(1, 7)), "GZ · 7 items found"},
      {document("/d/empty.pdf", SupportedFileKind::pdf, {}), "PDF · 0 pages · 0 items found"},
  };
  for (const SummaryCase& test : cases) {
    EXPECT_EQ(T::documentSummary(test.document), test.summary) << test.document.url;
  }
}

// Spreadsheets use "Sheet" and GIFs "Frame"; every other kind uses "Page".
TEST(ReviewTexts, PageNounFollowsKindAndGif) {
  EXPECT_EQ(T::pageNoun(document("/a.xlsx", SupportedFileKind::spreadsheet, {{}})), "Sheet");
  EXPECT_EQ(T::pageNoun(document("/a.gif", SupportedFileKind::image, {{}}, "image/gif")), "Frame");
  EXPECT_EQ(T::pageNoun(document("/a.pdf", SupportedFileKind::pdf, {{}})), "Page");
  EXPECT_EQ(T::pageNoun(document("/a.png", SupportedFileKind::image, {{}})), "Page");
}

// A "#n" file number appears only with more than one file. The page part is "p. n", "f. n" for GIF
// frames, or the sheet's label when it has one. A single-page file alone gets no label at all.
TEST(ReviewTexts, LocationLabels) {
  const auto onePage = document("/a/one.png", SupportedFileKind::image,
                                {{"", {finding(DetectionCategory::email, "a@b.it")}}});
  const auto pdf = document("/a/long.pdf", SupportedFileKind::pdf, pagesWithFindings(3, 3));
  const auto gif = document("/a/anim.gif", SupportedFileKind::image, pagesWithFindings(12, 12), "image/gif");
  std::vector<PageSpec> sheets = pagesWithFindings(2, 2);
  sheets[1].label = QStringLiteral("Sheet2");
  sheets[0].label = std::nullopt;
  const auto book = document("/a/book.xlsx", SupportedFileKind::spreadsheet, sheets);

  // Picks the first finding on the given page, or an empty finding when the page has none.
  auto item = [](const AnalyzedDocument& doc, int file, int page) {
    for (const Finding& found : doc.allFindings()) {
      if (found.pageIndex == page) return BatchSelection::Item{file, found};
    }
    return BatchSelection::Item{file, {}};
  };
  EXPECT_EQ(T::locationLabel({onePage}, item(onePage, 0, 0)), std::nullopt);
  EXPECT_EQ(T::locationLabel({onePage, onePage}, item(onePage, 1, 0)), "#2");
  EXPECT_EQ(T::locationLabel({pdf}, item(pdf, 0, 2)), "p. 3");
  EXPECT_EQ(T::locationLabel({gif}, item(gif, 0, 11)), "f. 12");
  EXPECT_EQ(T::locationLabel({book, onePage}, item(book, 0, 1)), "#1 · Sheet2");
  // Sheet 0 has no label, so it falls back to "p. 1".
  EXPECT_EQ(T::locationLabel({book}, item(book, 0, 0)), "p. 1");
  EXPECT_EQ(T::locationLabel({onePage, pdf}, item(pdf, 1, 1)), "#2 · p. 2");
}

// The title counts all findings, 2 + 1 = 3, whether ticked or not. The last argument is the shown
// file, whose name leads the subtitle. With one file the title is just its name, the given title
// is ignored, and the subtitle is only the summary.
TEST(ReviewTexts, HeaderCountsEveryFindingTickedOrNot) {
  const auto first = document("/a/first.png", SupportedFileKind::image, pagesWithFindings(1, 2));
  const auto second = document("/a/second.pdf", SupportedFileKind::pdf, pagesWithFindings(2, 1));
  BatchSelection selection({first.allFindings(), second.allFindings()});
  EXPECT_EQ(T::headerTitle({first, second}, "Batch", selection, 1), "Batch · 3 items found");
  selection.toggle(BatchSelection::ItemID{0, 0});
  EXPECT_EQ(T::headerTitle({first, second}, "Batch", selection, 1), "Batch · 3 items found");
  EXPECT_EQ(T::headerSubtitle({first, second}, 1), "second.pdf · PDF · 2 pages · 1 item found");
  BatchSelection single({first.allFindings()});
  EXPECT_EQ(T::headerTitle({first}, "ignored", single, 0), "first.png");
  EXPECT_EQ(T::headerSubtitle({first}, 0), "PNG · 2 items found");
}

// Direction embeddings, overrides, isolates and marks are removed from shown file names, both in
// fileName and in the header title. Hebrew letters are ordinary text and stay.
TEST(ReviewTexts, FileNamesShowNoDirectionControls) {
  const struct {
    const char* path;
    QString shown;
  } cases[] = {
      {"/a/report \u202Efdp.exe\u202C.pdf", "report fdp.exe.pdf"},
      {"/a/\u2067gpj.exe\u2069 \u200F\u200Ex\u061C.png", "gpj.exe x.png"},
      {"/a/\u202A\u202B\u202D\u2066\u2068plain.pdf", "plain.pdf"},
      {"/a/\u05D3\u05D5\u05D7.pdf", "\u05D3\u05D5\u05D7.pdf"},
  };
  for (const auto& c : cases) {
    const auto shown = document(QString::fromUtf8(c.path), SupportedFileKind::pdf, pagesWithFindings(1, 1));
    EXPECT_EQ(T::fileName(shown), c.shown) << c.path;
    BatchSelection selection({shown.allFindings()});
    EXPECT_EQ(T::headerTitle({shown}, "ignored", selection, 0), c.shown);
  }
}

// Unlocated means a finding without a box on a non-text kind. The image has one of those and the
// PDF two, which gives 3. Findings in text files never count.
TEST(ReviewTexts, UnlocatedCountIgnoresTextKindsAndTicks) {
  const NormalizedRect box{0.1, 0.1, 0.2, 0.05};
  const auto image = document("/a/a.png", SupportedFileKind::image,
                              {{"", {finding(DetectionCategory::email, "x@y.it"),
                                     finding(DetectionCategory::iban, "IT60", 0, {box})}}});
  const auto text = document("/a/a.txt", SupportedFileKind::text, {{"x@y.it", {finding(DetectionCategory::email, "x@y.it")}}});
  const auto pdf = document("/a/a.pdf", SupportedFileKind::pdf,
                            {{"", {finding(DetectionCategory::phone, "333")}}, {"", {finding(DetectionCategory::phone, "334")}}});
  EXPECT_EQ(T::unlocatedCount({image, text, pdf}), 3);
  EXPECT_EQ(T::unlocatedCount({text}), 0);
}

// The bar reads "Noun i+1 of n", plus " · label" when the page has a label. A file with one page
// or none has no bar.
TEST(ReviewTexts, PageBar) {
  std::vector<PageSpec> sheets(3);
  sheets[1].label = QStringLiteral("Totals");
  const auto book = document("/a/book.xlsx", SupportedFileKind::spreadsheet, sheets);
  EXPECT_EQ(T::pageBarText(book, 1), "Sheet 2 of 3 · Totals");
  EXPECT_EQ(T::pageBarText(book, 0), "Sheet 1 of 3");
  EXPECT_EQ(T::pageBarText(document("/a/a.pdf", SupportedFileKind::pdf, std::vector<PageSpec>(4)), 3), "Page 4 of 4");
  EXPECT_EQ(T::pageBarText(document("/a/a.gif", SupportedFileKind::image, std::vector<PageSpec>(2), "image/gif"), 0),
            "Frame 1 of 2");
  EXPECT_EQ(T::pageBarText(document("/a/a.pdf", SupportedFileKind::pdf, std::vector<PageSpec>(1)), 0), std::nullopt);
  EXPECT_EQ(T::pageBarText(document("/a/a.pdf", SupportedFileKind::pdf, {}), 0), std::nullopt);
}

// The picture sentence is added only when the count is above zero and follows singular or plural.
// Images and text files have no note.
TEST(ReviewTexts, FileNotesCountPictures) {
  const QString sheetNote =
      "The copy is an .xlsx: a redacted value is replaced inside the formulas that hold it; a cell whose value "
      "comes from elsewhere keeps only its redacted text. Comments, document properties and embedded files are "
      "not kept; values are also replaced outside cells, in sheet names, charts, lists and pivot caches.";
  const QString wordNote =
      "The copy is a .docx with this text and its formatting. Pictures, headers, footnotes, comments and links "
      "are not kept.";
  // Builds a one-page document of the given kind with the given picture count.
  auto with = [](SupportedFileKind kind, std::int64_t pictures) {
    return document("/a/file", kind, {{}}, {}, pictures);
  };
  EXPECT_EQ(T::fileNote(with(SupportedFileKind::spreadsheet, 0)), sheetNote);
  EXPECT_EQ(T::fileNote(with(SupportedFileKind::spreadsheet, 1)), sheetNote + " 1 picture is replaced by a blank.");
  EXPECT_EQ(T::fileNote(with(SupportedFileKind::spreadsheet, 2)), sheetNote + " 2 pictures are replaced by a blank.");
  EXPECT_EQ(T::fileNote(with(SupportedFileKind::word, 0)), wordNote);
  EXPECT_EQ(T::fileNote(with(SupportedFileKind::word, 1)), wordNote + " This document has 1 picture; the copy won't.");
  EXPECT_EQ(T::fileNote(with(SupportedFileKind::word, 3)), wordNote + " This document has 3 pictures; the copy won't.");
  EXPECT_EQ(T::fileNote(with(SupportedFileKind::image, 2)), std::nullopt);
  EXPECT_EQ(T::fileNote(with(SupportedFileKind::text, 2)), std::nullopt);
}

// A zero count or an empty list gives no note. Verb and noun follow the count, and left-out
// entries are joined with ", ".
TEST(ReviewTexts, UnlocatedAndLeftOutNotes) {
  EXPECT_EQ(T::unlocatedNote(0), std::nullopt);
  EXPECT_EQ(T::unlocatedNote(1),
            "1 item was found in the text but not located on the page: they can't be covered.");
  EXPECT_EQ(T::unlocatedNote(2),
            "2 items were found in the text but not located on the page: they can't be covered.");
  EXPECT_EQ(T::leftOutNote({}), std::nullopt);
  EXPECT_EQ(T::leftOutNote({"a.zip (Not supported yet)", "b.pdf (This PDF is password-protected)"}),
            "Left out: a.zip (Not supported yet), b.pdf (This PDF is password-protected)");
}

// Each left-out text as the shell builds it (the file's name, then the reason in
// parentheses) and as the line shows it.
TEST(ReviewTexts, LeftOutNamesShowInTheirSafeOneLineForm) {
  // Besides direction controls being dropped, a line feed and a tab become the visible symbols
  // U+240A and U+2409, so each entry stays on one line.
  const struct {
    QString text;
    QString shown;
  } cases[] = {
      {QStringLiteral("scan\u202Egnp.docx (Couldn't read the file)"),
       QStringLiteral("scangnp.docx (Couldn't read the file)")},
      {QStringLiteral("\u2067gpj.exe\u2069 \u200F\u200Ex\u061C.png (Not supported yet)"),
       QStringLiteral("gpj.exe x.png (Not supported yet)")},
      {QStringLiteral("two\nlines\t.txt (Couldn't read the file)"),
       QStringLiteral("two\u240Alines\u2409.txt (Couldn't read the file)")},
      {QStringLiteral("\u05D3\u05D5\u05D7.pdf (This PDF is password-protected)"),
       QStringLiteral("\u05D3\u05D5\u05D7.pdf (This PDF is password-protected)")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(T::leftOutNote({c.text}), QStringLiteral("Left out: ") + c.shown) << c.text.toStdString();
  }
  EXPECT_EQ(T::leftOutNote({cases[0].text, cases[2].text}),
            QStringLiteral("Left out: ") + cases[0].shown + QStringLiteral(", ") + cases[2].shown);
}

// A single file without findings offers only "Close". A single file with findings enables "Redact"
// only when something is ticked. With several files the button names the file count and is always
// enabled, even with nothing ticked.
TEST(ReviewTexts, FooterButtonTable) {
  struct Case {
    std::size_t files;
    bool hasFindings;
    std::int64_t selected;
    T::FooterButtons buttons;
  };
  const std::vector<Case> cases = {
      {1, false, 0, {"Close", std::nullopt, false}},
      {1, true, 2, {"Cancel", "Redact", true}},
      {1, true, 0, {"Cancel", "Redact", false}},
      {3, false, 0, {"Cancel", "Redact 3", true}},
      {2, true, 0, {"Cancel", "Redact 2", true}},
      {15, true, 40, {"Cancel", "Redact 15", true}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(T::footerButtons(test.files, test.hasFindings, test.selected), test.buttons)
        << test.files << " files, findings " << test.hasFindings << ", selected " << test.selected;
  }
}

// oneLineValue turns each line feed into a space but keeps the carriage return. The accessible box
// name keeps the raw value, after the category title and a colon.
TEST(ReviewTexts, RowAndAccessibilityTexts) {
  Finding twoLines = finding(DetectionCategory::iban, "IT60 X054\nline two\r\nend");
  EXPECT_EQ(T::oneLineValue(twoLines), "IT60 X054 line two\r end");
  EXPECT_EQ(T::boxAccessibleName(twoLines), "IBAN: IT60 X054\nline two\r\nend");
  EXPECT_EQ(T::categoryRowText(DetectionCategory::paymentCard, 3), T::categoryTitle(DetectionCategory::paymentCard) + " (3)");
  EXPECT_EQ(T::categoryAccessibleName(DetectionCategory::paymentCard, 3), "Cards, 3");
  EXPECT_EQ(T::disclosureAccessibleName(true), "Hide items");
  EXPECT_EQ(T::disclosureAccessibleName(false), "Show items");
  EXPECT_EQ(T::tileAccessibleName(document("/a/invoice.pdf", SupportedFileKind::pdf, {{}}), 2), "invoice.pdf, 2 to cover");
  EXPECT_EQ(T::tileAccessibleName(document("/a/a.png", SupportedFileKind::image, {{}}), 0), "a.png, 0 to cover");
}

}  // namespace
}  // namespace velquin

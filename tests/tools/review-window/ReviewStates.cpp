// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReviewStates.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QTextBlock>
#include <QTextEdit>

#include <memory>

#include "ReviewFixtures.h"
#include "app/review/FileStrip.h"
#include "app/review/FindingBox.h"
#include "app/review/FindingRows.h"
#include "app/review/FindingsPane.h"
#include "app/review/PagePicture.h"
#include "app/review/PagePreview.h"
#include "app/review/TextPreview.h"
#include "app/theme/ElidedText.h"
#include "app/theme/GlyphButton.h"
#include "app/theme/PillButton.h"
#include "app/theme/Spinner.h"
#include "app/theme/Theme.h"

namespace velquin::harness {

using testing::document;
using testing::finding;
using testing::PageSpec;

QColor over(QColor top, qreal opacity, QColor bottom) {
  auto mix = [&](int a, int b) { return static_cast<int>(std::lround(a * opacity + b * (1 - opacity))); };
  return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

namespace {

const QColor kBlack(0, 0, 0);
// Works out to (15, 15, 15). The checks below build their expected colours as blends over this
// background. They do this instead of reading the colour back from a widget.
const QColor kPaneBackground = over(Qt::white, 0.06, kBlack);

// An invoice-like page: grey lines of "text" around blank places for the boxes.
QImage invoicePage(QSize size, int lines = 14) {
  // RGB32 has no alpha channel, so every pixel starts as opaque white. Anything a box leaves
  // uncovered therefore reads as white in the checks.
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(Qt::NoPen);
  for (int line = 0; line < lines; ++line) {
    const qreal y = size.height() * (0.06 + 0.065 * line);
    if (line % 3 == 2) continue;
    // The bars only cover the right column, from 62% to 92% of the width. The left part stays
    // white where the finding boxes are placed.
    painter.fillRect(QRectF(size.width() * 0.62, y, size.width() * 0.3, size.height() * 0.018), QColor(90, 90, 90));
  }
  // A dark block at the top left stands in for a heading. It ends at 10% of the height, above both
  // boxes.
  painter.fillRect(QRectF(size.width() * 0.08, size.height() * 0.05, size.width() * 0.3, size.height() * 0.05),
                   QColor(40, 40, 40));
  return image;
}

// Both boxes start at 8% of the width and sit at 30% and 48% of the height. That is below the dark
// block and left of the grey bars, so an unticked box shows white page behind it.
const NormalizedRect kFirstBox{0.08, 0.30, 0.36, 0.06};
const NormalizedRect kSecondBox{0.08, 0.48, 0.46, 0.06};

AnalyzedDocument invoiceImage(const QTemporaryDir& folder) {
  const QString path = testing::writePng(folder, "invoice.png", invoicePage({1200, 800}));
  return document(path, SupportedFileKind::image,
                  {{"mario.rossi@example.it anna.bianchi@example.it",
                    {finding(DetectionCategory::email, "mario.rossi@example.it", 0, {kFirstBox}),
                     finding(DetectionCategory::email, "anna.bianchi@example.it", 23, {kSecondBox})}}});
}

// Returns the index-th box drawn on the page preview's picture, in the order the picture keeps
// them.
FindingBox& box(ReviewView& view, std::size_t index) { return *view.pagePreview()->picture()->boxes().at(index); }

// The centre in the widget's own coordinates, kept as floating point so odd sizes give half-pixel
// centres.
QPointF centre(const QWidget& widget) { return QRectF(widget.rect()).center(); }

// The rectangle of text positions [start, end) on one line of a text preview.
QRectF textRect(QTextEdit& editor, int start, int end) {
  // QTextEdit::cursorRect gives viewport coordinates, which is why callers sample the editor's
  // viewport with this rectangle.
  QTextCursor cursor(editor.document());
  cursor.setPosition(start);
  const QRect first = editor.cursorRect(cursor);
  cursor.setPosition(end);
  const QRect last = editor.cursorRect(cursor);
  // The width runs from the start cursor to the left edge of the end cursor. The height comes from
  // the start line alone, and normalized() keeps the width positive if the end lies to the left.
  return QRectF(first.topLeft(), QPointF(last.left(), first.bottom())).normalized();
}

// The category checkbox shows the minus: accent above the bar, the pane's
// background on it.
void expectCheckbox(const Shot& shot, const CategoryRow& row, ReviewSelection::State state, Checks& checks) {
  // The checkbox is taken to be a 15-pixel square at x = 6, centred on the row. Both sample points
  // use its centre column, x = 13.5. The upper point sits a quarter of the way down, at middle −
  // 3.75.
  const qreal middle = row.height() / 2.0;
  const QPointF upper(6 + 7.5, middle - 7.5 + 15 * 0.25);
  const QPointF centre(6 + 7.5, middle);
  const bool upperAccent = isNear(shot.at(row, upper), accentColor(), 12);
  const bool centreAccent = isNear(shot.at(row, centre), accentColor(), 12);
  // "all" means the box is filled, so both points show accent. "some" means accent above but not
  // on the bar. "none" means accent at neither point. Each point is matched within a tolerance of
  // 12.
  const bool expected = state == ReviewSelection::State::all    ? upperAccent && centreAccent
                        : state == ReviewSelection::State::some ? upperAccent && !centreAccent
                                                                : !upperAccent && !centreAccent;
  checks.expect(expected, QStringLiteral("category checkbox: upper %1, centre %2")
                              .arg(describe(shot.at(row, upper)), describe(shot.at(row, centre))));
}

// One image with two e-mail findings, both ticked as the probe expects. With a single file there
// is no strip, and a single-page image has no page bar. Each box centre must show the ticked fill
// (255, 181, 161). The pixel at y = 0.4, in the top row, must be near accent, which shows a solid
// border.
StateSetup imageTwoFindings(const QTemporaryDir& folder) {
  StateSetup setup;
  setup.documents = {invoiceImage(folder)};
  setup.probe = [](const Shot& shot, ReviewView& view, Checks& checks) {
    checks.expect(view.fileStrip() == nullptr, "no file strip");
    checks.expect(!view.pageBar()->isVisible(), "no page bar");
    checks.expect(view.cancelButton()->text() == "Cancel", "Cancel button");
    checks.expect(view.redactButton() && view.redactButton()->text() == "Redact" && view.redactButton()->isEnabled(),
                  "Redact button, enabled");
    checks.expect(view.pagePreview()->picture()->boxes().size() == 2, "two boxes");
    for (std::size_t index = 0; index < 2; ++index) {
      checks.expectColor(shot, box(view, index), centre(box(view, index)), QColor(255, 181, 161), 3,
                         QStringLiteral("ticked box %1 centre").arg(index));
      checks.expectColor(shot, box(view, index), QPointF(box(view, index).width() / 2.0, 0.4), accentColor(), 40,
                         QStringLiteral("ticked box %1 solid border").arg(index));
    }
  };
  return setup;
}

StateSetup imageUnticked(const QTemporaryDir& folder) {
  // Reuses the image document and replaces only prepare and probe. The probe expects toggleItem(0,
  // 1) to leave box 1 unticked and box 0 ticked.
  StateSetup setup = imageTwoFindings(folder);
  setup.prepare = [](ReviewModel& model) { model.toggleItem(0, 1); };
  setup.probe = [](const Shot& shot, ReviewView& view, Checks& checks) {
    FindingBox& ticked = box(view, 0);
    FindingBox& unticked = box(view, 1);
    checks.expect(!unticked.isChecked() && ticked.isChecked(), "one box unticked");
    checks.expectColor(shot, unticked, centre(unticked), Qt::white, 3, "unticked box centre shows the page");
    checks.expectColor(shot, ticked, centre(ticked), QColor(255, 181, 161), 3, "ticked box centre");
    int grey = 0;
    int white = 0;
    // Scans the top border row of the unticked box, skipping 4 pixels at each end. A dashed border
    // needs more than 10 near-grey pixels (tolerance 40) and more than 10 near-white gap pixels
    // (tolerance 20). A solid or missing border fails one of the two counts.
    for (int x = 4; x < unticked.width() - 4; ++x) {
      const QColor pixel = shot.at(unticked, QPointF(x, 0.4));
      grey += isNear(pixel, QColor(128, 128, 128), 40) ? 1 : 0;
      white += isNear(pixel, Qt::white, 20) ? 1 : 0;
    }
    checks.expect(grey > 10 && white > 10, QStringLiteral("dashed border: %1 grey, %2 gap pixels").arg(grey).arg(white));
    // With one of two e-mails ticked, the e-mail category is expected in the partial state.
    expectCheckbox(shot, *view.findingsPane()->categoryRow(DetectionCategory::email), ReviewSelection::State::some,
                   checks);
  };
  return setup;
}

StateSetup nothingChosen(const QTemporaryDir& folder) {
  // Both findings are e-mails, so toggling the whole category leaves nothing chosen. The Redact
  // button must then be disabled, with the dimmed fill (102, 36, 18) sampled 9 pixels in from its
  // left edge.
  StateSetup setup = imageTwoFindings(folder);
  setup.prepare = [](ReviewModel& model) {
    model.toggleCategory(DetectionCategory::email);
  };
  setup.probe = [](const Shot& shot, ReviewView& view, Checks& checks) {
    PillButton& redact = *view.redactButton();
    checks.expect(!redact.isEnabled(), "Redact disabled");
    checks.expectColor(shot, redact, QPointF(9, redact.height() / 2.0), QColor(102, 36, 18), 3,
                       "disabled Redact fill at 0.4 on black");
    checks.expectColor(shot, box(view, 0), centre(box(view, 0)), Qt::white, 3, "unticked box centre");
  };
  return setup;
}

StateSetup pdfPageBar(const QTemporaryDir& folder) {
  StateSetup setup;
  // Four pages, with findings only on the second. The probe expects the view to open on page 2, so
  // both the previous and next chevrons are enabled.
  const QString path = testing::writePdf(folder, "contract.pdf",
                                         {{"Contract", "Page one"},
                                          {"Page two", "Contact: anna.bianchi@example.it", "Phone +39 333 1234567"},
                                          {"Page three"},
                                          {"Page four"}});
  // "Contact: " is 9 characters, so the e-mail starts at 9. It is 23 characters long, and " Phone
  // " adds 7 more, so the phone number starts at 9 + 23 + 7 = 39. The phone finding has no
  // rectangle, so it is the one item the unlocated note reports.
  setup.documents = {document(path, SupportedFileKind::pdf,
                              {{"Contract Page one"},
                               {"Contact: anna.bianchi@example.it Phone +39 333 1234567",
                                {finding(DetectionCategory::email, "anna.bianchi@example.it", 9,
                                         {{0.15, 0.095, 0.33, 0.025}}),
                                 finding(DetectionCategory::phone, "+39 333 1234567", 39)}},
                               {"Page three"},
                               {"Page four"}})};
  setup.probe = [](const Shot& shot, ReviewView& view, Checks& checks) {
    checks.expect(view.pageLabel()->text() == "Page 2 of 4", "page bar: " + view.pageLabel()->text());
    checks.expect(view.previousPage()->isEnabled() && view.nextPage()->isEnabled(), "both chevrons enabled");
    checks.expect(view.unlocatedNote()->isVisible() &&
                      view.unlocatedNote()->text().startsWith("1 item was found in the text"),
                  "unlocated note: " + view.unlocatedNote()->text());
    checks.expect(shot.contains(*view.unlocatedNote(), view.unlocatedNote()->rect(), accentColor(), 45),
                  "unlocated note drawn in accent");
    checks.expect(shot.contains(*view.nextPage(), view.nextPage()->rect(), Qt::white, 40), "right chevron drawn white");
    checks.expectColor(shot, box(view, 0), centre(box(view, 0)), QColor(255, 181, 161), 12, "box on page 2");
  };
  return setup;
}

// No file is written; the document is described only through its cell text. "Name\tIBAN\tAmount\n"
// is 17 characters and "Mario Rossi\t" is 12, so the name is found at 17 and the IBAN at 29. The 2
// passed last is what the file note reports as 2 pictures.
StateSetup spreadsheet(const QTemporaryDir&) {
  StateSetup setup;
  const QString iban = QStringLiteral("IT60X0542811101000000123456");
  const QString text = QStringLiteral("Name\tIBAN\tAmount\nMario Rossi\t") + iban + QStringLiteral("\t1200\nTotal\t\t1200");
  PageSpec totals{text,
                  {finding(DetectionCategory::iban, iban, text.indexOf(iban)),
                   finding(DetectionCategory::personName, "Mario Rossi", text.indexOf("Mario"))},
                  QStringLiteral("Totals"), TextSource::cells};
  PageSpec notes{QStringLiteral("Paid"), {}, QStringLiteral("Notes"), TextSource::cells};
  setup.documents = {document("/nonexistent/accounts.xlsx", SupportedFileKind::spreadsheet, {totals, notes}, {}, 2)};
  setup.probe = [text, iban](const Shot& shot, ReviewView& view, Checks& checks) {
    checks.expect(view.pageLabel()->text() == QStringLiteral("Sheet 1 of 2 \u00B7 Totals"),
                  "page bar: " + view.pageLabel()->text());
    checks.expect(view.fileNote()->text().endsWith("2 pictures are replaced by a blank."),
                  "spreadsheet note: " + view.fileNote()->text());
    QTextEdit& editor = *view.pagePreview()->textPreview()->editor();
    const QString shown = editor.toPlainText();
    // The preview shows cells with a U+2502 mark, so positions are looked up in the shown text
    // rather than in text.
    const int bar = static_cast<int>(shown.indexOf(QChar(0x2502)));
    checks.expect(bar == 6, QStringLiteral("first column mark at %1").arg(bar));
    // The mark's rectangle is shrunk 2 pixels at the top and bottom so the sample stays on the
    // glyph. White at 0.25 over the pane background is 255 × 0.25 + 15 × 0.75 = 75, giving (75,
    // 75, 75), matched within 30.
    const QRectF markRect = textRect(editor, bar, bar + 1).adjusted(0, 2, 0, -2);
    checks.expect(shot.contains(*editor.viewport(), markRect, over(Qt::white, 0.25, kPaneBackground), 30),
                  "faint column mark");
    // Only the first four units of the IBAN are sampled. They must show accent at 0.55 over the
    // pane background, within 8.
    const int start = static_cast<int>(shown.indexOf(iban));
    checks.expect(shot.contains(*editor.viewport(), textRect(editor, start, start + 4),
                                over(accentColor(), 0.55, kPaneBackground), 8),
                  "IBAN marked on accent");
  };
  return setup;
}

StateSetup word(const QTemporaryDir&) {
  StateSetup setup;
  // CRLF line breaks and a document text source. Both offsets are taken from this source text.
  const QString text = QStringLiteral(
      "Dear Anna,\r\nplease send the invoice to anna.bianchi@example.it by Friday.\r\n"
      "Payment goes to IT60X0542811101000000123456 as agreed.\r\nKind regards\r\n");
  const QString email = QStringLiteral("anna.bianchi@example.it");
  const QString iban = QStringLiteral("IT60X0542811101000000123456");
  setup.documents = {document("/nonexistent/letter.docx", SupportedFileKind::word,
                              {{text,
                                {finding(DetectionCategory::iban, iban, text.indexOf(iban)),
                                 finding(DetectionCategory::email, email, text.indexOf(email))},
                                std::nullopt,
                                TextSource::document}},
                              {}, 1)};
  // The probe expects the e-mail to end up unticked and the IBAN to stay ticked.
  setup.prepare = [](ReviewModel& model) { model.toggleItem(0, 1); };
  setup.probe = [text, email, iban](const Shot& shot, ReviewView& view, Checks& checks) {
    checks.expect(view.fileNote()->text().endsWith("This document has 1 picture; the copy won't."),
                  "word note: " + view.fileNote()->text());
    QTextEdit& editor = *view.pagePreview()->textPreview()->editor();
    const int ibanAt = static_cast<int>(text.indexOf(iban));
    checks.expect(shot.contains(*editor.viewport(), textRect(editor, ibanAt, ibanAt + 6),
                                over(accentColor(), 0.55, kPaneBackground), 8),
                  "ticked IBAN on accent");
    const int emailAt = static_cast<int>(text.indexOf(email));
    const QRectF underline = textRect(editor, emailAt, emailAt + static_cast<int>(email.size()));
    int bestRow = 0;
    // Scans each row from the middle of the e-mail's rectangle down to one pixel below its bottom,
    // skipping the edge columns, and counts pixels with lightness above 120. The best row must be
    // lit across more than 90% of the width, which an underline does and plain glyphs do not.
    for (int y = static_cast<int>(underline.center().y()); y <= static_cast<int>(underline.bottom()) + 1; ++y) {
      int light = 0;
      for (int x = static_cast<int>(underline.left()) + 1; x < static_cast<int>(underline.right()); ++x) {
        light += shot.at(*editor.viewport(), QPointF(x, y)).lightness() > 120 ? 1 : 0;
      }
      bestRow = std::max(bestRow, light);
    }
    checks.expect(bestRow > underline.width() * 0.9,
                  QStringLiteral("unticked e-mail underlined (%1 of %2 px)").arg(bestRow).arg(underline.width()));
  };
  return setup;
}

StateSetup longText(const QTemporaryDir&) {
  StateSetup setup;
  QString text;
  // Each line number is padded to four digits. Lines are added until the text reaches 25000
  // characters, then it is cut to exactly 25000, so the last line is cut off partway.
  for (int line = 0; text.size() < 25000; ++line) {
    text += QStringLiteral("Line %1 of the exported log: nothing to see here, keep scrolling.\n").arg(line, 4, 10, QChar('0'));
  }
  text.truncate(25000);
  setup.documents = {document("/nonexistent/server.log", SupportedFileKind::text, {{text}})};
  setup.arrange = [](ReviewView& view) {
    // The range settles once the text is laid out beside the scroll bar.
    QScrollBar& bar = *view.pagePreview()->textPreview()->editor()->verticalScrollBar();
    // At most 10 rounds, so a maximum that keeps growing cannot hang the harness. The final
    // setValue catches a maximum that grew during the last processEvents.
    for (int round = 0; round < 10 && bar.value() != bar.maximum(); ++round) {
      bar.setValue(bar.maximum());
      QCoreApplication::processEvents();
    }
    bar.setValue(bar.maximum());
  };
  setup.probe = [](const Shot& shot, ReviewView& view, Checks& checks) {
    QTextEdit& editor = *view.pagePreview()->textPreview()->editor();
    const QString shown = editor.toPlainText();
    checks.expect(shown.endsWith(QStringLiteral("\u2026 preview shows the first 20k characters")), "note at the end");
    // 20000 units of the text, 2 more units, and the 40-unit note: the ellipsis plus 39
    // characters.
    checks.expect(shown.size() == 20000 + 2 + 40, QStringLiteral("%1 units shown").arg(shown.size()));
    QScrollBar& bar = *editor.verticalScrollBar();
    checks.expect(bar.isVisible() && bar.maximum() > 0 && bar.value() == bar.maximum(),
                  QStringLiteral("scrolled to the end: visible %1, %2 of %3")
                      .arg(bar.isVisible())
                      .arg(bar.value())
                      .arg(bar.maximum()));
    const QTextBlock last = editor.document()->lastBlock();
    // The last block holds the note, so its first line must lie inside the viewport.
    const QRect lastLine = editor.cursorRect(QTextCursor(last));
    checks.expect(editor.viewport()->rect().contains(lastLine.center()), "note line in view");
    // The note text is expected near white at 0.85 over the pane background, which is (219, 219,
    // 219), somewhere in a 200-pixel strip from the line's left edge.
    checks.expect(shot.contains(*editor.viewport(), QRectF(lastLine.left(), lastLine.top(), 200, lastLine.height()),
                                over(Qt::white, 0.85, kPaneBackground), 40),
                  "note drawn");
  };
  return setup;
}

StateSetup batch15(const QTemporaryDir& folder) {
  StateSetup setup;
  const QColor tints[] = {QColor(250, 230, 200), QColor(200, 230, 250), QColor(220, 250, 210),
                          QColor(250, 210, 230), QColor(235, 235, 235)};
  for (int index = 0; index < 15; ++index) {
    const QString stem = QStringLiteral("file%1").arg(index + 1, 2, 10, QChar('0'));
    // Indices 0, 3, 6, 9 and 12 become images, 1, 4, 7, 10 and 13 become PDFs, and the rest become
    // text files with no findings. The stems run from file01 to file15.
    if (index % 3 == 0 || index == 12) {
      QImage page = invoicePage({900, 1200});
      // A darker tint across the top 40 pixels, cycling through the five tints, so neighbouring
      // image tiles look different.
      QPainter(&page).fillRect(QRect(0, 0, 900, 40), tints[index % 5].darker(150));
      std::vector<Finding> findings;
      // Phone counts per image: index 0 has 1, 3 has 4, 6 has 3, 9 has 2, and 12 has 12. Each box
      // sits 5% below the previous one, and each value ends in the item number padded to two
      // digits.
      const int count = index == 12 ? 12 : 1 + index % 4;
      for (int item = 0; item < count; ++item) {
        findings.push_back(finding(DetectionCategory::phone, QStringLiteral("+39 333 12345%1").arg(item, 2, 10, QChar('0')),
                                   0, {{0.08, 0.2 + 0.05 * item, 0.3, 0.03}}));
      }
      setup.documents.push_back(document(testing::writePng(folder, stem + ".png", page), SupportedFileKind::image,
                                         {{"", findings}}));
    } else if (index % 3 == 1) {
      setup.documents.push_back(document(testing::writePdf(folder, stem + ".pdf", {{"Statement " + stem}}),
                                         SupportedFileKind::pdf,
                                         {{"", {finding(DetectionCategory::email, "x" + stem + "@example.it", 0,
                                                        {{0.1, 0.1, 0.3, 0.02}})}}}));
    } else {
      setup.documents.push_back(document("/nonexistent/" + stem + ".txt", SupportedFileKind::text,
                                         {{"Nothing here"}}));
    }
  }
  setup.title = QStringLiteral("15 files");
  for (int index = 0; index < 6; ++index) {
    // Six long names, so the left-out note has to be cut in the middle to fit in two lines.
    setup.leftOut.push_back(QStringLiteral("an-archive-with-a-rather-long-name-%1.zip (Not supported yet)").arg(index));
  }
  // Selects index 12, the thirteenth file: the image with 12 phones, whose tile is far enough
  // along that the strip has to scroll.
  setup.prepare = [](ReviewModel& model) { model.selectFile(12); };
  setup.ready = [](const ReviewModel& model, const ReviewView&) {
    // Ten is the number of image and PDF files in this batch.
    return model.currentPageImage() != nullptr && model.thumbnails().size() == 10;
  };
  setup.probe = [](const Shot& shot, ReviewView& view, Checks& checks) {
    FileStrip& strip = *view.fileStrip();
    checks.expect(strip.horizontalScrollBar()->value() > 0, "strip scrolled");
    checks.expect(!strip.horizontalScrollBar()->isVisible(), "no scroll bar");
    FileTile& current = *strip.tiles().at(12);
    checks.expect(current.badgeRect().width() > 15, "two-digit badge is wider");
    checks.expect(shot.contains(current, current.badgeRect().adjusted(1, 1, -1, -1), accentColor(), 6), "badge fill");
    checks.expectColor(shot, current, QPointF(1, FileTile::pictureFrame().center().y()), accentColor(), 10,
                       "ring on the current tile");
    FileTile& previous = *strip.tiles().at(11);
    // Another tile's border is expected at white 0.15 over (white 0.08 over black). That is 0.08 ×
    // 255 = 20.4, which rounds to 20, then 0.15 × 255 + 0.85 × 20 = 55.25, which rounds to 55,
    // giving (55, 55, 55) within 6.
    checks.expectColor(shot, previous, QPointF(0, FileTile::pictureFrame().center().y()), over(Qt::white, 0.15, over(Qt::white, 0.08, kBlack)),
                       6, "thin border on another tile");
    checks.expect(view.redactButton()->text() == "Redact 15", "Redact 15");
    const QStringList lines = view.leftOutNote()->lines();
    checks.expect(lines.size() == 2 && lines.join(' ').contains(QChar(0x2026)) &&
                      lines.front().startsWith("Left out: ") && lines.back().endsWith("(Not supported yet)"),
                  "left-out note middle-elided to two lines: " + lines.join(" | "));
  };
  return setup;
}

StateSetup noFindings(const QTemporaryDir&) {
  StateSetup setup;
  setup.documents = {document("/nonexistent/readme.txt", SupportedFileKind::text, {{"Nothing sensitive in here."}})};
  setup.probe = [](const Shot& shot, ReviewView& view, Checks& checks) {
    // With no findings, the pane is expected to show its empty state and offer only a Close
    // button.
    checks.expect(view.findingsPane()->showsEmptyState(), "empty state");
    checks.expect(view.redactButton() == nullptr && view.cancelButton()->text() == "Close", "Close only");
    const QWidget* shield = view.findingsPane()->findChild<QWidget*>("emptyShield");
    // The shield must show pixels near white at 0.6 over black, which is (153, 153, 153), within
    // 30.
    checks.expect(shield != nullptr && shot.contains(*shield, shield->rect(), over(Qt::white, 0.6, kBlack), 30),
                  "shield drawn");
    const auto labels = view.findingsPane()->findChildren<QLabel*>();
    // Exactly two labels are expected, and the first carries the empty-state title.
    checks.expect(labels.size() == 2 && labels[0]->text() == "Nothing sensitive found", "empty title");
  };
  return setup;
}

StateSetup longList(const QTemporaryDir&) {
  StateSetup setup;
  QString text;
  std::vector<Finding> findings;
  for (int index = 0; index < 200; ++index) {
    // The categories cycle every 10 findings, so this needs at least ten categories. Each value
    // runs from "value-000" to "value-199".
    const auto category = allDetectionCategories()[static_cast<std::size_t>(index % 10)];
    const QString value = QStringLiteral("value-%1").arg(index, 3, 10, QChar('0'));
    // The offset is the text length before the value is appended, so it is where the value starts.
    // Each value then sits on its own line.
    findings.push_back(finding(category, value, text.size()));
    text += value + QLatin1Char('\n');
  }
  setup.documents = {document("/nonexistent/export.csv", SupportedFileKind::text, {{text, findings}})};
  setup.prepare = [](ReviewModel& model) {
    // Every category is expanded, so its rows would stretch far past the pane's height.
    for (DetectionCategory category : allDetectionCategories()) model.toggleExpanded(category);
  };
  setup.probe = [](const Shot& shot, ReviewView& view, Checks& checks) {
    FindingsPane& pane = *view.findingsPane();
    // With 200 findings in expanded categories, fewer than 200 rows means rows are only made for
    // the part in view.
    checks.expect(pane.findingRowCount() > 0 && pane.findingRowCount() < 200,
                  QStringLiteral("%1 finding rows made for the part in view").arg(pane.findingRowCount()));
    QScrollBar& bar = *pane.scrollArea()->verticalScrollBar();
    checks.expect(bar.isVisible(), "vertical scroll bar visible");
    bool drawn = false;
    // The scroll bar counts as drawn once any pixel down its middle column differs from the pane
    // background by more than 12.
    for (int y = 0; y < bar.height() && !drawn; ++y) {
      drawn = !isNear(shot.at(bar, QPointF(bar.width() / 2.0, y)), kPaneBackground, 12);
    }
    checks.expect(drawn, "scroll bar drawn");
  };
  return setup;
}

StateSetup rendering(const QTemporaryDir& folder) {
  StateSetup setup;
  // The semaphore starts with no permits, so the render call below blocks and the page stays in
  // its loading state while the probe runs.
  auto gate = std::make_shared<QSemaphore>();
  setup.documents = {document(testing::writePdf(folder, "slow.pdf", {{"Slow page"}}), SupportedFileKind::pdf, {{}})};
  // When released, it returns an empty optional, so no page image is produced.
  setup.render = [gate](const QString&, SupportedFileKind, int, double, const RenderStop&) {
    gate->acquire();
    return std::optional<QImage>();
  };
  setup.ready = [](const ReviewModel&, const ReviewView& view) { return view.pagePreview()->spinner()->isVisible(); };
  // Freezing the spinner keeps its frame fixed, so the shot does not depend on timing.
  setup.arrange = [](ReviewView& view) { view.pagePreview()->spinner()->setFrozen(true); };
  setup.probe = [](const Shot& shot, ReviewView& view, Checks& checks) {
    Spinner& spinner = *view.pagePreview()->spinner();
    checks.expect(view.pagePreview()->currentContent() == &spinner && spinner.isFrozen(), "frozen spinner shown");
    const QPointF middle = centre(spinner);
    // The spokes must show near-white pixels, within 60, in an 18 × 18 square around the spinner's
    // centre.
    checks.expect(shot.contains(spinner, QRectF(middle - QPointF(9, 9), QSizeF(18, 18)), Qt::white, 60),
                  "spinner spokes drawn");
  };
  // 1000 permits unblock every waiting render call. The shared_ptr keeps the semaphore alive for
  // both lambdas, whichever is destroyed last.
  setup.finish = [gate] { gate->release(1000); };
  return setup;
}

}  // namespace

const std::vector<ReviewState>& reviewStates() {
  // Built once, on the first call, as a function-local static. Each name maps to the function that
  // builds its setup, in the order listed.
  static const std::vector<ReviewState> states = {
      {"image_two_findings", imageTwoFindings}, {"image_unticked", imageUnticked}, {"nothing_chosen", nothingChosen},
      {"pdf_page_bar", pdfPageBar},             {"spreadsheet", spreadsheet},      {"word", word},
      {"long_text", longText},                  {"batch_15", batch15},             {"no_findings", noFindings},
      {"long_list", longList},                  {"rendering", rendering},
  };
  return states;
}

// Linear search by exact name. The returned pointer points into the static list and stays valid
// for the rest of the run, and nullptr means the name is unknown.
const ReviewState* findState(const QString& name) {
  for (const ReviewState& state : reviewStates()) {
    if (state.name == name) return &state;
  }
  return nullptr;
}

}  // namespace velquin::harness

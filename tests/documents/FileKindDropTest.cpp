// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <unicode/locid.h>

#include "library/documents/ClipboardImage.h"
#include "library/documents/DropSorting.h"

namespace velquin {
namespace {

// Three files are created in a temporary folder, and each then gets a few leading bytes that fit
// its extension.
TEST(FileKindDropSorting, SplitsInOrderWithoutDroppingAnything) {
  QTemporaryDir folder;
  const auto url = [&](const char* name) { return QUrl::fromLocalFile(folder.filePath(name)); };
  for (const char* name : {"a.pdf", "b.zip", "c.png"}) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  {
    QFile pdf(folder.filePath("a.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    // A PDF version line followed by a comment line of four high bytes.
    pdf.write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  }
  {
    QFile zip(folder.filePath("b.zip"));
    ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
    // Four leading bytes followed by 18 zero bytes, 22 bytes in all.
    zip.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
  }
  {
    QFile png(folder.filePath("c.png"));
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    // The eight-byte signature given as an explicit length, so the embedded control bytes are
    // kept.
    png.write(QByteArray("\x89PNG\r\n\x1A\n", 8));
  }

  struct Case {
    const char* label;
    QList<QUrl> dropped;
    DropSorting expected;
  };
  // The first list takes a.pdf, c.png and the nonexistent .env; the second takes b.zip, the web
  // URL and missing.qqq. Each list keeps drop order and repeats, so no URL is lost, and an empty
  // drop gives two empty lists.
  const std::vector<Case> cases{
      {"mixed", {url("a.pdf"), url("b.zip"), url("c.png")},
       {{url("a.pdf"), url("c.png")}, {url("b.zip")}}},
      {"web URL ending in .pdf", {QUrl("https://x/a.pdf"), url("a.pdf")},
       {{url("a.pdf")}, {QUrl("https://x/a.pdf")}}},
      {"duplicates kept", {url("c.png"), url("c.png"), url("b.zip"), url("b.zip")},
       {{url("c.png"), url("c.png")}, {url("b.zip"), url("b.zip")}}},
      {".env that does not exist", {url(".env"), url("missing.qqq")},
       {{url(".env")}, {url("missing.qqq")}}},
      {"empty drop", {}, {{}, {}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DropSorting::sort(c.dropped), c.expected) << c.label;
  }
}

TEST(FileKindClipboardImage, PlainImageTest) {
  struct Case {
    QStringList formats;
    bool expected;
  };
  // The result is true for image/png, public.png or application/x-qt-image, alone or together, and
  // when only TARGETS and TIMESTAMP come with image/png. Any text, HTML, URL or file-list format
  // alongside makes it false, as do image/gif alone and a PDF or RTF format listed before the PNG.
  const std::vector<Case> cases{
      {{"public.png"}, true},
      {{"public.png", "public.html"}, false},
      {{"public.utf8-plain-text"}, false},
      {{}, false},
      {{"image/png"}, true},
      {{"image/png", "application/x-qt-image"}, true},
      {{"application/x-qt-image"}, true},
      {{"image/png", "text/uri-list"}, false},
      {{"image/png", "x-special/gnome-copied-files"}, false},
      {{"image/png", "text/html"}, false},
      {{"image/jpeg", "UTF8_STRING"}, false},
      {{"image/bmp", "TEXT"}, false},
      {{"image/tiff", "text/plain;charset=utf-8"}, false},
      {{"image/png", "text/x-moz-url"}, false},
      {{"application/pdf", "image/png"}, false},
      {{"text/rtf", "image/png"}, false},
      {{"image/gif"}, false},
      {{"TARGETS", "TIMESTAMP", "image/png"}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClipboardImage::isPlainImage(c.formats), c.expected)
        << c.formats.join(", ").toStdString();
  }
  // The sizes of both type lists are pinned, so adding or removing an entry makes this test fail.
  EXPECT_EQ(ClipboardImage::imageTypes().size(), 9u);
  EXPECT_EQ(ClipboardImage::excludedTypes().size(), 22u);
}

TEST(FileKindClipboardImage, FileNameIsLocaleIndependent) {
  const QTimeZone rome("Europe/Rome");
  // The same instant is 14.03.07 in Rome (UTC+2 in May), 12.03.07 in UTC and 08.03.07 in New York.
  const QDateTime afternoon(QDate(2024, 5, 1), QTime(14, 3, 7), rome);
  const QDateTime beforeChange(QDate(2024, 3, 31), QTime(1, 59, 59), rome);
  // 01:59:59 plus one second crosses Rome's spring change, so the wall clock reads 03:00:00.
  const QDateTime afterChange = beforeChange.addSecs(1);  // 03:00:00 summer time
  // Midnight UTC on New Year is 09:00 in Tokyo, nine hours ahead.
  const QDateTime newYear(QDate(2024, 1, 1), QTime(0, 0, 0), QTimeZone::utc());

  struct Case {
    QDateTime moment;
    QByteArray zone;
    QString expected;
  };
  const std::vector<Case> cases{
      {afternoon, "Europe/Rome", "Screenshot 2024-05-01 at 14.03.07.png"},
      {afternoon, "UTC", "Screenshot 2024-05-01 at 12.03.07.png"},
      {afternoon, "America/New_York", "Screenshot 2024-05-01 at 08.03.07.png"},
      {beforeChange, "Europe/Rome", "Screenshot 2024-03-31 at 01.59.59.png"},
      {afterChange, "Europe/Rome", "Screenshot 2024-03-31 at 03.00.00.png"},
      {newYear, "Asia/Tokyo", "Screenshot 2024-01-01 at 09.00.00.png"},
  };
  // The default ICU locale is saved here and restored after the loop, so later tests do not run
  // under the last locale set.
  const icu::Locale original = icu::Locale::getDefault();
  // These locales default to other digits or calendars, and the file name must still come out
  // exactly as it does for en_US.
  for (const char* locale : {"en_US", "ar_EG", "th_TH_TH", "fa_IR"}) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(locale), status);
    ASSERT_TRUE(U_SUCCESS(status));
    for (const Case& c : cases) {
      EXPECT_EQ(ClipboardImage::fileName(c.moment, c.zone).toStdString(), c.expected.toStdString())
          << locale << " " << c.zone.toStdString();
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(original, status);
}

}  // namespace
}  // namespace velquin

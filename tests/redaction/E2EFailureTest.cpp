// SPDX-License-Identifier: GPL-3.0-or-later
// Redactions that must fail, hostile inputs, and where copies land. A failure
// leaves no work folder in $TMPDIR and nothing new in the destination or the
// fallback folder.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>

#include "library/documents/AnalysisError.h"
#include "library/analysis/DocumentAnalyzer.h"
#include "library/redaction/FileError.h"
#include "library/redaction/Redactor.h"
#include "tests/redaction/E2EHarness.h"
#include "tests/support/E2EPdfMaker.h"
#include "tests/redaction/E2EScratch.h"

namespace velquin {
namespace {

using namespace velquin::testing;

// Covers redactions that must fail, hostile inputs, and where copies land. Some calls go straight
// to Redactor::redact and others through the harness process. expectFailure runs one redaction
// under a temporary-folder override, requires an exception that a predicate accepts, and then
// requires the temporary, destination and fallback folders to be empty. isAnalysisError builds
// such a predicate for one AnalysisError case. In the first test each original is changed between
// analysis and redaction. Hostile files are built in code, and each is run through the harness
// under a 2 GiB address-space limit. The last test traces copy naming, numbering and the move to
// the fallback folder.
const ::testing::Environment* const gui =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

// The page with every planted line; pages are copied by value, so one can be edited without
// touching the others.
PdfPage plantedPage() {
  PdfPage page;
  for (const QString& line : plantedLines()) page.lines.push_back(line);
  return page;
}

// Writes a docx (python-docx) and an xlsx (openpyxl) whose texts are the arguments.
bool makeOffice(const QString& docx, const QString& docxText, const QString& xlsx,
                const QString& cell) {
  // The script's arguments are: argv[1] the docx path, argv[2] its paragraph, argv[3] the xlsx
  // path and argv[4] the text of cell A1.
  const QString script = R"(
import sys, docx, openpyxl
d = docx.Document()
d.add_paragraph(sys.argv[2])
d.save(sys.argv[1])
w = openpyxl.Workbook()
w.active["A1"] = sys.argv[4]
w.save(sys.argv[3])
)";
  // Only the exit code is checked; the script's output is ignored.
  return runCommand("/usr/bin/python3", {"-c", script, docx, docxText, xlsx, cell}).exitCode == 0;
}

class E2EFailure : public ::testing::Test {
 protected:
  AnalyzedDocument analyze(const QString& file, DetectionOptions options = {}) {
    return DocumentAnalyzer(std::move(options)).analyzeSynchronously(file.toStdString());
  }

  // Redacts `document` with all its findings into the destination and expects
  // `check` to accept the exception; then nothing may be left anywhere.
  void expectFailure(const AnalyzedDocument& document,
                     const std::function<bool(std::exception_ptr)>& check) {
    // Held only for this call: the redaction's work folder goes under folders_.tmp(), which
    // expectNothingLeft then inspects.
    const TemporaryFolderOverride tmp(folders_.tmp());
    try {
      Redactor::redact(document, document.allFindings(),
                       OutputDestination::folder(folders_.destination().toStdString()),
                       folders_.fallback().toStdString());
      // Reached only if redact returned normally, which fails the test.
      ADD_FAILURE() << document.url << " was redacted";
    } catch (...) {
      // current_exception inside catch (...) passes an exception of any type to the predicate.
      EXPECT_TRUE(check(std::current_exception())) << document.url;
    }
    expectNothingLeft();
  }

  void expectNothingLeft() {
    EXPECT_EQ(workFolderLeftoversIn(folders_.tmp()), QStringList());
    EXPECT_EQ(entriesOf(folders_.destination()), QStringList());
    EXPECT_EQ(entriesOf(folders_.fallback()), QStringList());
  }

  ScratchFolders folders_;
  QTemporaryDir scratch_;
};

// The exception is rethrown inside a nested try so its type can be tested. An AnalysisError with
// another case, or any other type, is rejected.
std::function<bool(std::exception_ptr)> isAnalysisError(AnalysisError::Case expected) {
  return [expected](std::exception_ptr failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const AnalysisError& error) {
      return error.errorCase() == expected;
    } catch (...) {
      return false;
    }
  };
}

TEST_F(E2EFailure, ChangedOriginalsAndBrokenMarkupFailWithoutLeftovers) {
  // A PDF replaced after analysis by one whose page 2 has a zero-width crop box.
  const QString pdf = folders_.original("Invoice.pdf");
  ASSERT_TRUE(writeWholeFile(pdf, makeTextPdf({plantedPage(), plantedPage()})));
  const AnalyzedDocument pdfDocument = analyze(pdf);
  PdfPage cropped = plantedPage();
  // Left and right edges are both 100, so page 2's crop box is zero points wide.
  cropped.cropBox = std::array<double, 4>{100, 0, 100, 842};
  ASSERT_TRUE(writeWholeFile(pdf, makeTextPdf({plantedPage(), cropped})));
  expectFailure(pdfDocument, isAnalysisError(AnalysisError::Case::unreadable));

  // The same PDF locked after analysis.
  ASSERT_TRUE(writeWholeFile(pdf, makeTextPdf({plantedPage()})));
  const AnalyzedDocument lockable = analyze(pdf);
  const QString locked = scratch_.filePath("locked.pdf");
  // qpdf encrypts with user password "user", owner password "owner" and a 256-bit key.
  ASSERT_EQ(runCommand("qpdf", {"--encrypt", "user", "owner", "256", "--", pdf, locked}).exitCode,
            0);
  // QFile::copy does not overwrite an existing file, so the original is removed first.
  ASSERT_TRUE(QFile::remove(pdf) && QFile::copy(locked, pdf));
  expectFailure(lockable, isAnalysisError(AnalysisError::Case::passwordProtected));

  // A docx and a workbook edited after analysis (a chosen term that is also a word of
  // the workbook's markup, "main", no longer fails a workbook by itself).
  const QString docx = folders_.original("Lettera.docx");
  const QString xlsx = folders_.original("Conti.xlsx");
  ASSERT_TRUE(makeOffice(docx, "IBAN " + kPlantedIban, xlsx, "main street"));
  const AnalyzedDocument letter = analyze(docx);
  // "main" is the chosen term, so the finding comes from the cell. The assertion below makes sure
  // there is something to redact, so the later failure comes from the edit.
  const AnalyzedDocument workbook = analyze(xlsx, DetectionOptions{false, {u"main"}});
  ASSERT_FALSE(workbook.allFindings().empty());
  // Only the texts change: the docx gains " e altro" and the cell becomes "main road".
  ASSERT_TRUE(makeOffice(docx, "IBAN " + kPlantedIban + " e altro", xlsx, "main road"));
  expectFailure(letter, isAnalysisError(AnalysisError::Case::unreadable));
  expectFailure(workbook, isAnalysisError(AnalysisError::Case::unreadable));

  // An image truncated after analysis.
  const QString png = folders_.original("scan.png");
  ASSERT_TRUE(drawTextImage(plantedLines(), {900, 300}).save(png, "png"));
  const AnalyzedDocument photo = analyze(png);
  const QByteArray bytes = readWholeFile(png);
  // Keeps the first half of the PNG's bytes.
  ASSERT_TRUE(writeWholeFile(png, bytes.left(bytes.size() / 2)));
  expectFailure(photo, isAnalysisError(AnalysisError::Case::unreadable));
}

TEST_F(E2EFailure, LockedPdfAndUnplaceableCopyThroughTheHarness) {
  const QString plain = scratch_.filePath("plain.pdf");
  ASSERT_TRUE(writeWholeFile(plain, makeTextPdf({plantedPage()})));
  const QString locked = folders_.original("Locked.pdf");
  ASSERT_EQ(runCommand("qpdf", {"--encrypt", "user", "owner", "256", "--", plain, locked}).exitCode,
            0);
  const HarnessRun lockedRun =
      redactInto(locked, folders_.destination(), folders_.fallback(), folders_.tmp());
  // The harness reports the failure as exit code 2, with an error name and a message in its JSON.
  EXPECT_EQ(lockedRun.exitCode, 2);
  EXPECT_EQ(lockedRun.error(), "passwordProtected");
  EXPECT_EQ(lockedRun.json["message"].toString(), "This PDF is password-protected");

  const QString text = folders_.original("notes.txt");
  ASSERT_TRUE(writeWholeFile(text, ("IBAN " + kPlantedIban).toUtf8()));
  // Neither place can take the copy: the destination "deleted" does not exist, and the fallback
  // would have to sit inside a regular file.
  const QString blocker = folders_.root() + "/blocker";
  ASSERT_TRUE(writeWholeFile(blocker, "a regular file"));
  const HarnessRun unplaceable =
      redactInto(text, folders_.root() + "/deleted", blocker + "/Redacted", folders_.tmp());
  EXPECT_EQ(unplaceable.exitCode, 2) << unplaceable.describe().toStdString();
  // Any error name starting with "file" is accepted, as is fileWriteUnknown.
  EXPECT_TRUE(unplaceable.error().startsWith("file") || unplaceable.error() == "fileWriteUnknown")
      << unplaceable.describe().toStdString();
  // Failing to place the copy leaves the blocking file's bytes untouched.
  EXPECT_EQ(readWholeFile(blocker), QByteArray("a regular file"));
  expectNothingLeft();
}

// A PNG whose header declares 100,000 × 100,000 pixels over a few bytes of data.
QByteArray hugePng() {
  // Builds a PNG chunk: the data length as 4 big-endian bytes, then type and data, then a CRC-32
  // taken over type and data.
  auto chunk = [](const QByteArray& type, const QByteArray& data) {
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    const QByteArray body = type + data;
    out += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
        crc.data());
    return out + crc;
  };
  // The 13-byte IHDR holds width, height, bit depth and colour type; compression, filter and
  // interlace stay 0.
  QByteArray header(13, '\0');
  qToBigEndian<quint32>(100000, header.data());
  qToBigEndian<quint32>(100000, header.data() + 4);
  header[8] = 8;  // bit depth
  header[9] = 2;  // RGB
  // IDAT holds only a few bytes of zlib data, far short of what 100,000 × 100,000 RGB pixels would
  // need.
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
         chunk("IDAT", QByteArray::fromHex("789c030000000001")) + chunk("IEND", {});
}

// An xlsx whose worksheet entry declares 4 GiB − 1 of content in its headers.
bool makeDeclaredSizeBomb(const QString& file) {
  // Saves a real workbook, then scans every central-directory entry (signature PK\x01\x02). The
  // name length is read at offset 28 and the name at offset 46. For sheet1.xml, 0xFFFFFFFE is
  // written as the uncompressed size at offset 24 of the central header and at offset 22 of the
  // local header, whose position is read at offset 42.
  const QString script = R"(
import sys, openpyxl, struct
w = openpyxl.Workbook()
w.active["A1"] = "IT60X0542811101000000123456"
w.save(sys.argv[1])
data = bytearray(open(sys.argv[1], "rb").read())
name = b"xl/worksheets/sheet1.xml"
pos = 0
while True:
    pos = data.find(b"PK\x01\x02", pos)
    if pos < 0: break
    length = struct.unpack_from("<H", data, pos + 28)[0]
    if data[pos + 46:pos + 46 + length] == name:
        struct.pack_into("<I", data, pos + 24, 0xFFFFFFFF - 1)
        local = struct.unpack_from("<I", data, pos + 42)[0]
        struct.pack_into("<I", data, local + 22, 0xFFFFFFFF - 1)
    pos += 4
open(sys.argv[1], "wb").write(data)
)";
  return runCommand("/usr/bin/python3", {"-c", script, file}).exitCode == 0;
}

TEST_F(E2EFailure, HostileInputsAreUnreadableWithinTwoGigabytes) {
  PdfOptions missingKid;
  missingKid.missingKid = true;
  const QString pdf = folders_.original("kid.pdf");
  ASSERT_TRUE(writeWholeFile(pdf, makeTextPdf({plantedPage(), plantedPage()}, missingKid)));
  const QString png = folders_.original("huge.png");
  ASSERT_TRUE(writeWholeFile(png, hugePng()));
  const QString xlsx = folders_.original("bomb.xlsx");
  ASSERT_TRUE(makeDeclaredSizeBomb(xlsx));

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  const QStringList limit;  // sanitizer shadow memory needs more address space
#else
  // prlimit caps the harness's address space at 2147483648 bytes, which is 2^31, or 2 GiB.
  const QStringList limit{"prlimit", "--as=2147483648"};
#endif
  // Three files under both commands make six harness runs, and all must fail with exit code 2.
  for (const QString& file : {pdf, png, xlsx}) {
    for (const QString& command : {QString("analyze"), QString("redact")}) {
      QStringList arguments{command, file};
      // Only redact needs to know where a copy would go.
      if (command == "redact") {
        arguments << "--dest" << folders_.destination() << "--fallback" << folders_.fallback();
      }
      const HarnessRun run = runHarness(arguments, folders_.tmp(), limit);
      EXPECT_EQ(run.exitCode, 2) << file.toStdString() << " " << run.describe().toStdString();
      // A workbook past the size budget is refused as too large, with its own message.
      EXPECT_EQ(run.error(), file == xlsx ? "tooLarge" : "unreadable") << file.toStdString();
    }
  }
  expectNothingLeft();
}

TEST_F(E2EFailure, CopiesLandNextToTheOriginalNumberedOrInTheFallback) {
  const QString invoice = folders_.original("Invoice.pdf");
  ASSERT_TRUE(writeWholeFile(invoice, makeTextPdf({plantedPage()})));
  // No --dest is passed, so the copy is meant to land next to the file; the fallback is given for
  // cases where it cannot.
  auto nextToOriginal = [&](const QString& file, const QString& tmpdir) {
    return runHarness({"redact", file, "--next-to-original", "--fallback", folders_.fallback()},
                      tmpdir);
  };

  const HarnessRun first = nextToOriginal(invoice, folders_.tmp());
  ASSERT_EQ(first.exitCode, 0) << first.describe().toStdString();
  // The first copy takes the plain "_r" name.
  EXPECT_EQ(first.json["outputURL"].toString(), folders_.original("Invoice_r.pdf"));
  EXPECT_FALSE(first.json["savedInFallback"].toBool());

  // "Invoice_r.pdf" from the first run is still there and "Invoice_r 2.pdf" is taken, so the next
  // free name is "Invoice_r 3.pdf".
  ASSERT_TRUE(writeWholeFile(folders_.original("Invoice_r 2.pdf"), "taken"));
  const HarnessRun third = nextToOriginal(invoice, folders_.tmp());
  EXPECT_EQ(third.json["outputURL"].toString(), folders_.original("Invoice_r 3.pdf"));

  // The file sits inside the run's temporary folder, and its copy is expected in the fallback
  // folder rather than beside it.
  const QString inTemporary = folders_.tmp() + "/Dropped.pdf";
  ASSERT_TRUE(QFile::copy(invoice, inTemporary));
  const HarnessRun transient = nextToOriginal(inTemporary, folders_.tmp());
  EXPECT_TRUE(transient.json["savedInFallback"].toBool()) << transient.describe().toStdString();
  EXPECT_EQ(transient.json["outputURL"].toString(), folders_.fallback() + "/Dropped_r.pdf");

  // The destination folder does not exist, so the copy goes to the fallback under its plain name.
  const HarnessRun deleted =
      redactInto(invoice, folders_.root() + "/deleted", folders_.fallback(), folders_.tmp());
  EXPECT_TRUE(deleted.json["savedInFallback"].toBool()) << deleted.describe().toStdString();
  EXPECT_EQ(deleted.json["outputURL"].toString(), folders_.fallback() + "/Invoice_r.pdf");

  // /dev/shm is a tmpfs on Linux, so the work folder and the destination sit on different file
  // systems.
  QTemporaryDir tmpfs("/dev/shm/velquin-e2e-XXXXXX");
  ASSERT_TRUE(tmpfs.isValid());
  const HarnessRun acrossFileSystems =
      redactInto(invoice, folders_.destination(), folders_.fallback(), tmpfs.path());
  ASSERT_EQ(acrossFileSystems.exitCode, 0) << acrossFileSystems.describe().toStdString();
  EXPECT_EQ(acrossFileSystems.json["outputURL"].toString(),
            folders_.destination() + "/Invoice_r.pdf");
  EXPECT_FALSE(acrossFileSystems.json["savedInFallback"].toBool());
  // Both possible temporary folders must be empty after the run across file systems.
  EXPECT_EQ(workFolderLeftoversIn(tmpfs.path()), QStringList());
  EXPECT_EQ(workFolderLeftoversIn(folders_.tmp()), QStringList());
}

}  // namespace
}  // namespace velquin

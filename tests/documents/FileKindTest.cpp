// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/documents/FileKinds.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "library/documents/TypeIdentifier.h"
#include "library/documents/WordDocumentType.h"

// The PrintTo overload sits in Qt's namespace so that GoogleTest finds it by argument-dependent
// lookup next to QString. Failure messages then show QString values as quoted UTF-8 text rather
// than raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace velquin {
namespace {

using Kind = SupportedFileKind;

// A failed open records a fatal failure, but it returns only from this void helper, not from the
// test that called it. An existing file at the path is truncated and replaced.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Both output streams are discarded, and the raw std::system status is returned. The setup treats
// anything but 0 as a failed external tool.
int shell(const QString& command) {
  return std::system((command + " >/dev/null 2>&1").toLocal8Bit().constData());
}

// Real files of every kind, written once for the whole suite.
class FileKindFiles : public ::testing::Test {
 protected:
  // Every fixture is built once for the whole suite inside folder_, which stays alive until
  // TearDownTestSuite. Some files have content that matches their name. Others have a misleading
  // name (x.dng, folder.pdf) or no extension at all (notes). The tests below pin down how each
  // combination is classified.
  static void SetUpTestSuite() {
    folder_ = new QTemporaryDir();
    const QString dir = folder_->path();
    // A 64 x 48 solid image is the source for every raster format. Saved as a.png, it is also the
    // input that heif-enc and img2pdf read below, so it must be written before those commands run.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    for (const char* format : {"png", "jpeg", "bmp", "tiff", "webp"}) {
      ASSERT_TRUE(image.save(dir + "/a." + format, format)) << format;
    }
    // This file holds TIFF bytes under a .dng name, and KindOfEveryFile expects no kind for it.
    ASSERT_TRUE(image.save(dir + "/x.dng", "tiff"));
    // Qt writes no GIF: a 1 x 1 GIF89a written byte by byte.
    writeFile(dir + "/a.gif", QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00"
                                         "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
                                         35));
    // heif-enc and img2pdf must be on PATH, and each must exit with status 0 or the suite setup
    // fails.
    ASSERT_EQ(shell("heif-enc -q 30 -o " + dir + "/a.heic " + dir + "/a.png"), 0);
    ASSERT_EQ(shell("img2pdf -o " + dir + "/a.pdf " + dir + "/a.png"), 0);
    // python-docx and openpyxl write real DOCX and XLSX files. The ODT is a hand-built zip whose
    // mimetype entry comes first and, through a bare ZipInfo, is stored uncompressed, as
    // OpenDocument packages require.
    const QString python =
        "import docx, openpyxl, zipfile, sys\n"
        "d = sys.argv[1]\n"
        "doc = docx.Document(); doc.add_paragraph('hello'); doc.save(d + '/a.docx')\n"
        "wb = openpyxl.Workbook(); wb.active['A1'] = 'x'; wb.save(d + '/a.xlsx')\n"
        "with zipfile.ZipFile(d + '/a.odt', 'w') as z:\n"
        "    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.text')\n"
        "    z.writestr('content.xml', '<office:document-content/>')\n";
    // The script is saved beside the fixtures and gets the folder as argv[1], so its three
    // documents land next to the other files.
    writeFile(dir + "/make.py", python.toUtf8());
    // Debian's interpreter, which has python3-docx and python3-openpyxl.
    ASSERT_EQ(shell("/usr/bin/python3 " + dir + "/make.py " + dir), 0);
    // a.doc is an eight-byte header padded with 1024 zero bytes and has no document body, yet the
    // tests still expect Kind::word for it.
    QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    compound.append(QByteArray(1024, '\0'));
    writeFile(dir + "/a.doc", compound);
    writeFile(dir + "/a.rtf", "{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Times;}} Hello}");
    writeFile(dir + "/a.csv", "name,iban\nAda,IT60X0542811101000000123456\n");
    writeFile(dir + "/a.json", "{\"key\": [1, 2, 3]}\n");
    writeFile(dir + "/a.yaml", "key: value\nlist:\n  - one\n");
    writeFile(dir + "/a.md", "# Title\n\nSome *text*.\n");
    writeFile(dir + "/a.log", "2024-05-01 12:00:00 INFO started\n");
    // env.txt has an "env" stem but a .txt extension. The tests expect plain text, and DotEnvNames
    // rejects it as a dot-env name.
    writeFile(dir + "/env.txt", "just text\n");
    // The file has no extension and contains multi-byte UTF-8. Because the tests expect text/plain
    // and Kind::text, that result cannot come from a file suffix.
    writeFile(dir + "/notes", "Plain UTF-8 text without an extension: caff\xC3\xA8 \xE2\x82\xAC\n");
    // This is well-formed XML, yet both forURL and forPath must give no kind for it.
    writeFile(dir + "/a.svg",
              "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" "
              "height=\"4\"/>\n");
    // The fixed seed 5 makes the 4096 noise bytes identical on every run. The first byte is then
    // forced to 0x01, and the tests expect application/octet-stream and no kind.
    std::mt19937 random(5);
    QByteArray noise(4096, '\0');
    for (char& byte : noise) {
      byte = static_cast<char>(random());
    }
    noise[0] = '\x01';
    writeFile(dir + "/x.qqq", noise);
    // A grey PGM named by the generic portable-anymap extension.
    writeFile(dir + "/scan.pnm", QByteArray("P5\n2 2\n255\n") + QByteArray(4, '\x80'));
    // A directory named folder.pdf must get no kind and report inode/directory, so a .pdf suffix
    // alone does not decide the result.
    QDir(dir).mkdir("folder.pdf");
  }
  // Deleting the QTemporaryDir removes the folder and every fixture in it. Resetting the pointer
  // to null leaves no dangling value behind.
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  // The file and url helpers do not check that the name exists, which lets the tests pass names
  // such as missing.csv and missing.qqq.
  static std::filesystem::path file(const char* name) {
    return (folder_->path() + "/" + name).toStdString();
  }
  static QUrl url(const char* name) { return QUrl::fromLocalFile(folder_->path() + "/" + name); }

  // folder_ is a raw pointer shared by every test of this fixture. It is valid only between
  // SetUpTestSuite and TearDownTestSuite.
  static QTemporaryDir* folder_;
};

QTemporaryDir* FileKindFiles::folder_ = nullptr;

// Each name must give the same result through both forURL and forPath. Absent files behave
// differently by suffix: missing.csv still counts as text, while missing.qqq gets nothing. The
// .env names are never written to disk and are still expected to be text.
TEST_F(FileKindFiles, KindOfEveryFile) {
  const std::vector<std::pair<const char*, std::optional<Kind>>> cases{
      {"a.pdf", Kind::pdf},          {"a.png", Kind::image},         {"a.jpeg", Kind::image},
      {"a.gif", Kind::image},        {"a.bmp", Kind::image},         {"a.tiff", Kind::image},
      {"a.webp", Kind::image},       {"a.heic", Kind::image},        {"a.docx", Kind::word},
      {"a.odt", Kind::word},         {"a.rtf", Kind::word},          {"a.doc", Kind::word},
      {"a.xlsx", Kind::spreadsheet}, {"a.csv", Kind::text},          {"a.json", Kind::text},
      {"a.yaml", Kind::text},        {"a.md", Kind::text},           {"a.log", Kind::text},
      {"env.txt", Kind::text},       {"missing.csv", Kind::text},    {"notes", Kind::text},
      {".env", Kind::text},          {".env.production", Kind::text}, {"deploy.ENV", Kind::text},
      {"scan.pnm", Kind::image},
      {"folder.pdf", std::nullopt},  {"x.dng", std::nullopt},        {"a.svg", std::nullopt},
      {"x.qqq", std::nullopt},       {"missing.qqq", std::nullopt},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(FileKinds::forURL(url(name)), expected) << name;
    EXPECT_EQ(FileKinds::forPath(file(name)), expected) << name;
  }
  // URLs with a remote scheme get no kind, even when the name ends in .pdf or .png.
  EXPECT_FALSE(FileKinds::forURL(QUrl("https://x/a.pdf")).has_value());
  EXPECT_FALSE(FileKinds::forURL(QUrl("ftp://host/a.png")).has_value());
}

// The expected content types show three rules. heic reports the canonical image/heif. An absent
// .csv is typed from its name alone. Unknown bytes fall back to application/octet-stream.
TEST_F(FileKindFiles, ContentTypes) {
  const std::vector<std::pair<const char*, QString>> cases{
      {"a.pdf", "application/pdf"},
      {"a.rtf", "application/rtf"},
      {"a.heic", "image/heif"},
      {"a.xlsx", TypeIdentifier::kXlsx},
      {"notes", "text/plain"},
      {".env", "text/plain"},
      {"deploy.ENV", "text/plain"},
      {"missing.csv", "text/csv"},
      {"x.qqq", "application/octet-stream"},
      {"folder.pdf", "inode/directory"},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(FileKinds::contentTypeOf(file(name)), expected) << name;
  }
  // Not read from disk: ".env" files need no file-system query even where one
  // would fail.
  EXPECT_EQ(FileKinds::contentTypeOf("/nonexistent/dir/.env.local"), "text/plain");
}

// The cases pin down the rule. A name counts as dot-env if it is exactly ".env" or starts with
// ".env." in lowercase, or if its final extension is "env" in any case. So ".ENV", ".envrc" and
// "a.env.txt" are rejected.
TEST(FileKindRules, DotEnvNames) {
  const std::vector<std::pair<const char*, bool>> cases{
      {".env", true},          {".env.local", true}, {".env.production", true},
      {"settings.env", true},  {"prod.ENV", true},   {"deploy.Env", true},
      {".ENV", false},         {".ENV.local", false}, {"env", false},
      {"env.txt", false},      {".envrc", false},    {"a.env.txt", false},
  };
  for (const auto& [name, expected] : cases) {
    // A directory is prefixed to each name, so the rule must look only at the final path
    // component.
    EXPECT_EQ(FileKinds::isDotEnv(std::filesystem::path("/some/dir") / name), expected) << name;
  }
}

// Types that inherit from a listed type follow it: x-wwf follows PDF. RTF inherits text/plain but
// must map to word, so the word check has to run before the text check. Macro-enabled Excel
// inherits xlsx yet gets no kind, while macro-enabled Word maps to word. The text kind covers only
// the listed types, so HTML, C source, shell and JavaScript get nothing.
TEST(FileKindRules, ContentTypeRuleOrder) {
  const std::vector<std::pair<QString, std::optional<Kind>>> cases{
      {"application/pdf", Kind::pdf},
      {"application/x-wwf", Kind::pdf},  // inherits PDF
      {"application/rtf", Kind::word},   // inherits text/plain: word wins
      {"text/rtf", Kind::word},
      {"application/msword", Kind::word},
      {"application/msword-template", Kind::word},
      {TypeIdentifier::kDocx, Kind::word},
      {"application/vnd.ms-word.document.macroEnabled.12", Kind::word},
      {TypeIdentifier::kOdt, Kind::word},
      {TypeIdentifier::kXlsx, Kind::spreadsheet},
      {"application/vnd.ms-excel.sheet.macroEnabled.12", std::nullopt},  // inherits xlsx
      {"application/vnd.ms-excel", std::nullopt},
      {"application/zip", std::nullopt},
      {"text/plain", Kind::text},
      {"text/csv", Kind::text},
      {"text/x-comma-separated-values", Kind::text},  // alias of text/csv
      {"text/tab-separated-values", Kind::text},
      {"application/json", Kind::text},
      {"application/x-yaml", Kind::text},
      {"text/yaml", Kind::text},
      {"application/xml", Kind::text},
      {"text/xml", Kind::text},
      {"text/markdown", Kind::text},
      {"text/x-log", Kind::text},
      {"text/html", std::nullopt},
      {"text/x-csrc", std::nullopt},
      {"application/x-shellscript", std::nullopt},
      {"application/javascript", std::nullopt},
      {"image/svg+xml", std::nullopt},
      {"image/png", Kind::image},
      {"image/x-adobe-dng", std::nullopt},
      {"image/x-canon-cr2", std::nullopt},
      {"image/x-portable-pixmap", Kind::image},
      {"application/octet-stream", std::nullopt},
      {"no/such-type", std::nullopt},
  };
  for (const auto& [type, expected] : cases) {
    EXPECT_EQ(FileKinds::forContentType(type), expected) << type.toStdString();
  }
}

// The accepted list covers raster formats the decoders read. PDF, SVG and raw camera types must be
// rejected even though some of them are images.
TEST(FileKindRules, SupportedImagesAreWhatTheReadersDecode) {
  for (const char* type : {"image/png", "image/jpeg", "image/gif", "image/bmp", "image/tiff",
                           "image/webp", "image/heif", "image/heic", "image/avif", "image/x-icon",
                           "image/vnd.microsoft.icon", "image/x-xpixmap", "image/x-tga",
                           "image/x-portable-pixmap", "image/x-portable-graymap",
                           "image/x-portable-bitmap", "image/vnd.wap.wbmp"}) {
    EXPECT_TRUE(FileKinds::isSupportedImage(type)) << type;
  }
  for (const char* type : {"application/pdf", "image/svg+xml", "image/x-adobe-dng",
                           "image/x-nikon-nef", "image/x-sony-arw", "image/x-dcraw",
                           "text/plain", "unknown/unknown"}) {
    EXPECT_FALSE(FileKinds::isSupportedImage(type)) << type;
  }
}

// Macro-enabled Word documents count as docx, and both RTF spellings map to rtf. Plain text, xlsx
// and zip get no word type.
TEST(FileKindRules, WordDocumentTypes) {
  const std::vector<std::pair<QString, std::optional<WordDocumentType>>> cases{
      {TypeIdentifier::kDocx, WordDocumentType::docx},
      {"application/vnd.ms-word.document.macroEnabled.12", WordDocumentType::docx},
      {"application/msword", WordDocumentType::doc},
      {TypeIdentifier::kOdt, WordDocumentType::odt},
      {"application/rtf", WordDocumentType::rtf},
      {"text/rtf", WordDocumentType::rtf},
      {"text/plain", std::nullopt},
      {TypeIdentifier::kXlsx, std::nullopt},
      {"application/zip", std::nullopt},
  };
  for (const auto& [type, expected] : cases) {
    EXPECT_EQ(wordDocumentType(type), expected) << type.toStdString();
  }
}

// knownTypeIdentifiers must return exactly these pairs in this order. canonicalName resolves
// aliases, such as heic to heif and text/rtf to application/rtf, and gives nullopt for unknown
// types. conformsTo is directional, so csv conforms to plain text but not the other way round.
// equals holds only for aliases of the same type.
TEST(FileKindRules, TypeIdentifierTable) {
  const std::vector<std::pair<QString, QString>> expected{
      {"com.adobe.pdf", "application/pdf"},
      {"org.openxmlformats.wordprocessingml.document",
       "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"com.microsoft.word.doc", "application/msword"},
      {"org.oasis-open.opendocument.text", "application/vnd.oasis.opendocument.text"},
      {"public.rtf", "application/rtf"},
      {"org.openxmlformats.spreadsheetml.sheet",
       "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
  };
  EXPECT_EQ(TypeIdentifier::knownTypeIdentifiers(), expected);
  for (const auto& [identifier, mime] : expected) {
    EXPECT_EQ(TypeIdentifier::canonicalName(mime), mime) << "the database knows it as canonical";
  }
  EXPECT_EQ(TypeIdentifier::canonicalName("image/heic"), "image/heif");
  EXPECT_EQ(TypeIdentifier::canonicalName("text/rtf"), "application/rtf");
  EXPECT_FALSE(TypeIdentifier::canonicalName("no/such-type").has_value());
  EXPECT_TRUE(TypeIdentifier::conformsTo("text/csv", "text/plain"));
  EXPECT_TRUE(TypeIdentifier::conformsTo(TypeIdentifier::kDocx, "application/zip"));
  EXPECT_FALSE(TypeIdentifier::conformsTo("text/plain", "text/csv"));
  EXPECT_TRUE(TypeIdentifier::equals("text/rtf", "application/rtf"));
  EXPECT_FALSE(TypeIdentifier::equals("text/csv", "text/plain"));
}

}  // namespace
}  // namespace velquin

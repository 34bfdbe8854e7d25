// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocTestFiles.h"
#include "library/office/WordDocument.h"

#include <gtest/gtest.h>

namespace velquin {
namespace {

using namespace velquin::testing;

TEST(WordImageCount, FollowsTheReaderTheSignatureChoosesAndNeverFails) {
  struct Case {
    const char* name;
    std::string bytes;
    QString type;
    int count;
  };
  // Only the leading bytes look like an image. The expectations count entries by path and never by
  // content, so this body is never decoded.
  const std::string png = "\x89PNG fake";
  // A package holding no images. It is reused under the .doc type and under a type with no reader,
  // and both give 0.
  const std::string docx = docxPackage(wordDocumentXml(""));
  // Only entries under word/media/ count, so word/other and a top-level media/ are skipped. A
  // word/media/ folder entry adds one (3 = folder + 2 images), while Pictures/ has four entries
  // and expects 3, skipping Thumbnails/. A shppict/nonshppict pair counts once, and 5000 open
  // braces give 0 instead of failing.
  const Case cases[] = {
      {"docx with 2 word/media/ entries",
       zipOf({{"[Content_Types].xml", "<Types/>"}, {"word/media/image1.png", png}, {"word/media/image2.png", png},
              {"word/other/image3.png", png}, {"media/image4.png", png}}),
       docxType, 2},
      {"docx with the folder entry too",
       zipOf({{"[Content_Types].xml", "<Types/>"}, {"word/media/", ""}, {"word/media/image1.png", png},
              {"word/media/image2.png", png}}),
       docxType, 3},
      {"odt with a folder entry and 3 pictures",
       zipOf({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"Pictures/", ""}, {"Pictures/1.png", png},
              {"Pictures/2.png", png}, {"Pictures/3.jpg", png}, {"Thumbnails/thumbnail.png", png}}),
       odtType, 3},
      {"RTF with two plain pictures", R"({\rtf1 a{\pict\pngblip 00}b{\pict\jpegblip 11}})", rtfType, 2},
      {"RTF with one shppict/nonshppict pair",
       R"({\rtf1{\*\shppict{\pict\pngblip 89504e47}}{\nonshppict{\pict\wmetafile8 0100}}})", rtfType, 1},
      {"RTF without pictures", R"({\rtf1 plain})", rtfType, 0},
      {"RTF nested too deeply", "{\\rtf1 " + std::string(5000, '{') + "\\pict", rtfType, 0},
      {"any .doc", readBytes(fixturePath("source.doc")), docType, 0},
      {"a docx package under the .doc type", docx, docType, 0},
      {"a docx that is not a ZIP", "not a zip at all", docxType, 0},
      {"an odt saved as .docx",
       zipOf({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"Pictures/1.png", png}, {"Pictures/2.png", png}}),
       docxType, 2},
      {"an RTF saved as .doc", R"({\rtf1 a{\pict\pngblip 00}b{\pict\jpegblip 11}})", docType, 2},
      {"a docx saved as .odt",
       zipOf({{"[Content_Types].xml", "<Types/>"}, {"word/media/image1.png", png}, {"word/media/image2.png", png}}),
       odtType, 2},
      {"an RTF saved as .docx", R"({\rtf1 {\pict\pngblip 00}})", docxType, 1},
      {"a type without a reader", docx, QStringLiteral("text/plain"), 0},
  };
  // A separate file per case means no case reads bytes left by an earlier one.
  const std::filesystem::path folder = scratchFolder("word-image-count");
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The files are named case-0, case-1 and so on, with no extension. Only the declared type and
    // the bytes can steer the reader.
    const std::filesystem::path path = folder / ("case-" + std::to_string(index++));
    writeBytes(path, c.bytes);
    EXPECT_EQ(wordImageCount(path, c.type), c.count);
  }
  // A path that does not exist yields 0 instead of throwing.
  EXPECT_EQ(wordImageCount(folder / "missing.docx", docxType), 0);
}

TEST(WordImageCount, LibreOfficeFixturesHoldOnePictureEach) {
  for (const WordFixture& fixture : wordFixtures()) {
    SCOPED_TRACE(fixture.format);
    // The .doc fixture expects 0, matching "any .doc" above. Every other format expects its single
    // picture.
    const int expected = std::string(fixture.format) == "doc" ? 0 : 1;
    EXPECT_EQ(wordImageCount(fixturePath(std::string("source.") + fixture.format), fixture.type), expected);
  }
}

}  // namespace
}  // namespace velquin

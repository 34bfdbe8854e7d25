// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/OutputNaming.h"

#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include "OutputTestSupport.h"

namespace velquin {
namespace {

using outputtest::Folder;
namespace fs = std::filesystem;

// Walks the bytes with ICU's U8_NEXT, which moves at past one code point and sets c negative on a
// malformed or truncated sequence. The check shows that shortening a long name never cuts a
// multi-byte character in half.
bool isValidUtf8(const std::string& text) {
  int32_t at = 0;
  const auto length = static_cast<int32_t>(text.size());
  while (at < length) {
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), at, length, c);
    if (c < 0) {
      return false;
    }
  }
  return true;
}

// Joins count copies of piece. A count of zero or less gives an empty string.
std::string repeated(const std::string& piece, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) {
    result += piece;
  }
  return result;
}

TEST(OutputNaming, CopyNames) {
  Folder work = outputtest::ordinaryFolder();
  struct Case {
    std::string original;
    std::optional<std::string> replacement;
    std::string expected;
  };
  // _r goes between the stem and the last extension, and a replacement extension such as docx
  // takes the place of the original one. A trailing dot is dropped, .env becomes env_r.env, and
  // ..hidden gets the stem file. Extension case is kept as it was, as with JPG.
  const std::vector<Case> cases{
      {"Invoice.pdf", std::nullopt, "Invoice_r.pdf"},
      {"notes", std::nullopt, "notes_r"},
      {".env", std::nullopt, "env_r.env"},
      {"letter.doc", "docx", "letter_r.docx"},
      {"Scan.JPG", std::nullopt, "Scan_r.JPG"},
      {"photo.HEIC", "jpg", "photo_r.jpg"},
      {"file.", std::nullopt, "file_r"},
      {".env.local", std::nullopt, "env_r.local"},
      {"a.tar.gz", std::nullopt, "a.tar_r.gz"},
      {"..hidden", std::nullopt, "file_r.hidden"},
      {"caff\xC3\xA8 \xE2\x82\xAC.txt", std::nullopt, "caff\xC3\xA8 \xE2\x82\xAC_r.txt"},
      {"report v2.final.xlsx", std::nullopt, "report v2.final_r.xlsx"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutputNaming::outputURL(fs::path("/home/u/Documents") / c.original, c.replacement,
                                      work.path()),
              work / c.expected)
        << c.original;
    // Every produced name is also checked with isCopyName, which keeps the naming and recognising
    // rules in agreement.
    EXPECT_TRUE(OutputNaming::isCopyName(c.expected)) << c.expected;
  }
}

TEST(OutputNaming, RecognisesCopyNames) {
  // A copy name is a non-empty stem, then exactly _r, then optionally a space and a number, then
  // the extension. _r2, a bare "_r " with no number, an upper-case _R, a name that is only _r, and
  // a trailing .part all fail.
  const std::vector<std::pair<std::string, bool>> cases{
      {"Screenshot from 2026-12-13 11-10-00_r.png", true},
      {"Screenshot from 2026-12-13 11-10-00_r 2.png", true},
      {"Invoice_r 12.pdf", true},
      {"notes_r", true},
      {"Screenshot from 2026-12-13 11-10-00.png", false},
      {"_r.png", false},
      {"holiday_r2.png", false},
      {"holiday_r .png", false},
      {"holiday_R.png", false},
      {"car.png", false},
      {"holiday_r.png.part", false},
  };
  for (const auto& [name, isCopy] : cases) EXPECT_EQ(OutputNaming::isCopyName(name), isCopy) << name;
}

TEST(OutputNaming, ExtensionRules) {
  // Both functions split at the last dot, except that a leading dot alone starts no extension:
  // .env has none, while .env.local has local. A trailing dot gives an empty extension and is also
  // removed from the stem.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases{
      {"Invoice.pdf", "pdf", "Invoice"}, {"notes", "", "notes"},  {".env", "", ".env"},
      {"file.", "", "file"},             {".env.local", "local", ".env"},
      {"a.tar.gz", "gz", "a.tar"},       {"Scan.JPG", "JPG", "Scan"},
      {"x_r 2.txt", "txt", "x_r 2"},     {"", "", ""},
  };
  for (const auto& [name, extension, stem] : cases) {
    EXPECT_EQ(OutputNaming::pathExtension(name), extension) << name;
    EXPECT_EQ(OutputNaming::withoutExtension(name), stem) << name;
  }
}

// Each original is some 250 bytes long, written in one-, two- or four-byte UTF-8 characters. The
// copy name plus the five bytes of " 9999" must fit kMaxNameBytes, stay valid UTF-8 and keep the
// original extension.
TEST(OutputNaming, LongNamesFitNameMaxWithRoomForNumbers) {
  Folder work = outputtest::ordinaryFolder();
  const std::vector<std::pair<const char*, std::string>> cases{
      {"250-byte stem", std::string(250, 's') + ".txt"},
      {"127 e-grave", repeated("\xC3\xA8", 127)},
      {"127 e-grave with extension", repeated("\xC3\xA8", 127) + ".pdf"},
      {"four-byte characters", repeated("\xF0\x9F\x98\x80", 63) + ".md"},
  };
  for (const auto& [label, original] : cases) {
    SCOPED_TRACE(label);
    const fs::path copy = OutputNaming::outputURL(fs::path("/home/u") / original, std::nullopt,
                                                  work.path());
    const std::string name = copy.filename().string();
    EXPECT_LE(name.size() + std::string(" 9999").size(), OutputNaming::kMaxNameBytes);
    EXPECT_TRUE(isValidUtf8(name));
    EXPECT_EQ(OutputNaming::pathExtension(name), OutputNaming::pathExtension(original));
    // The name really can be created, numbered variants included.
    outputtest::writeText(copy, "x");
    outputtest::writeText(work / (OutputNaming::withoutExtension(name) + " 9999" +
                                  (OutputNaming::pathExtension(name).empty()
                                       ? ""
                                       : "." + OutputNaming::pathExtension(name))),
                          "x");
    EXPECT_TRUE(fs::exists(copy));
  }
}

TEST(OutputNaming, TakenNamesAreSkipped) {
  Folder work = outputtest::ordinaryFolder();
  // Three kinds of taken entry must be skipped: a regular file, a dangling symlink (which
  // fs::exists would report as missing) and a directory. Numbering therefore has to reach 4.
  outputtest::writeText(work / "Invoice_r.pdf", "taken");
  fs::create_symlink(work / "nowhere", work / "Invoice_r 2.pdf");
  fs::create_directory(work / "Invoice_r 3.pdf");
  EXPECT_EQ(OutputNaming::outputURL("/home/u/Invoice.pdf", std::nullopt, work.path()),
            work / "Invoice_r 4.pdf");
}

}  // namespace
}  // namespace velquin

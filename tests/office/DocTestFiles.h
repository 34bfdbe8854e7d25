// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the word-processing tests: the committed fixtures, their types,
// and files and packages written by the tests themselves.
#pragma once

#include "library/office/ZipWriter.h"

#include <QString>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace velquin::testing {

// The declared MIME types that the tests pass to loadWordDocument. The dispatch test shows that
// the reader follows the file's signature rather than this value, so a mismatched type can still
// load.
inline const QString docxType = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
inline const QString docType = QStringLiteral("application/msword");
inline const QString odtType = QStringLiteral("application/vnd.oasis.opendocument.text");
inline const QString rtfType = QStringLiteral("application/rtf");

// Pairs a fixture extension, used to build "source.<format>" and "source.<format>.expected.txt",
// with the declared type passed for that file.
struct WordFixture {
  const char* format;
  QString type;
};

inline const std::vector<WordFixture>& wordFixtures() {
  // A function-local static is built once, on the first call. Its order (docx, odt, rtf, doc) is
  // the order in which every per-format loop visits the fixtures.
  static const std::vector<WordFixture> fixtures{
      {"docx", docxType}, {"odt", odtType}, {"rtf", rtfType}, {"doc", docType}};
  return fixtures;
}

inline std::filesystem::path fixturePath(const std::string& name) {
  // VELQUIN_FIXTURES comes from the build. All word fixtures live in its "word" subfolder.
  return std::filesystem::path(VELQUIN_FIXTURES) / "word" / name;
}

inline std::string readBytes(const std::filesystem::path& path) {
  // If the file cannot be opened, the stream's buffer yields end-of-file at once, so the result is
  // an empty string rather than an error. The robustness test asserts non-emptiness for this
  // reason.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
  // The temporary stream is flushed and closed at the end of the statement. trunc matters because
  // the robustness test rewrites one path with ever-changing lengths, and a shorter write must not
  // keep the old tail.
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder under the build tree for one test, emptied first.
inline std::filesystem::path scratchFolder(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(VELQUIN_BUILD_DIR) / "word-test-files" / name;
  // Removing the folder first means files from an earlier run cannot be mistaken for this run's
  // cases. remove_all on a missing folder just removes nothing.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// Builds an in-memory ZIP with entries in the given order. Each std::string is copied byte for
// byte, so binary data and embedded NULs survive.
inline std::string zipOf(const std::vector<std::pair<std::string, std::string>>& entries) {
  ZipWriter writer;
  for (const auto& [name, data] : entries) writer.add(name, std::vector<std::uint8_t>(data.begin(), data.end()));
  const std::vector<std::uint8_t> bytes = writer.archiveData();
  return {bytes.begin(), bytes.end()};
}

// A docx package whose main part is `document` (a complete word/document.xml).
inline std::string docxPackage(const std::string& document, const std::string& documentRels = {}) {
  // A minimal package: an empty content-types part plus one root relationship, rId1, of the
  // officeDocument type pointing at word/document.xml. That relationship is what the reader
  // follows to find the main part.
  std::vector<std::pair<std::string, std::string>> entries{
      {"[Content_Types].xml",
       R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
      {"_rels/.rels",
       R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
       R"(</Relationships>)"},
      {"word/document.xml", document}};
  // The document-level relationships part is added only when given. Packages without hyperlinks
  // therefore have no such part at all.
  if (!documentRels.empty()) entries.emplace_back("word/_rels/document.xml.rels", documentRels);
  return zipOf(entries);
}

// A word/document.xml whose body is `body`, with the usual namespaces declared.
inline std::string wordDocumentXml(const std::string& body) {
  // The prefix declares the w, r, mc, wps and v namespaces. Bodies using hyperlinks,
  // AlternateContent, text boxes and VML can then be spliced in without declaring their own.
  return R"(<?xml version="1.0" encoding="UTF-8"?>)"
         R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
         R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
         R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"
         R"( xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")"
         R"( xmlns:v="urn:schemas-microsoft-com:vml"><w:body>)" +
         body + "</w:body></w:document>";
}

// An odt package whose content.xml has `text` as the office:text content.
inline std::string odtPackage(const std::string& text, const std::string& automaticStyles = {}) {
  // automaticStyles is placed before office:body, and text goes verbatim inside office:text.
  // Neither is escaped, so callers pass ready-made markup.
  const std::string content =
      R"(<?xml version="1.0" encoding="UTF-8"?>)"
      R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
      R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"
      R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
      R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
      R"( xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0")"
      R"( xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0")"
      R"( xmlns:xlink="http://www.w3.org/1999/xlink">)"
      "<office:automatic-styles>" + automaticStyles + "</office:automatic-styles>"
      "<office:body><office:text>" + text + "</office:text></office:body></office:document-content>";
  // The mimetype entry is written first and holds the odt type string. The dispatch test's
  // "neither docx nor odt" ZIP differs by carrying another mimetype value.
  return zipOf({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", content}});
}

}  // namespace velquin::testing

// SPDX-License-Identifier: GPL-3.0-or-later
// Word-processing files (docx, odt, RTF, doc) read into RichText, and their picture
// count.
//
// loadWordDocument refuses a type without a word-processing reader with
// AnalysisError unsupportedType. Otherwise the file's signature, not its name or
// type, chooses the reader (files named .doc often hold RTF): a ZIP archive with
// "[Content_Types].xml" is docx, one whose "mimetype" entry names ODF text is odt,
// "{\rtf" is RTF and the compound-file signature is doc. A part a size limit stops
// is AnalysisError tooLarge; anything else, and every other failure of a reader, is
// AnalysisError unreadable. All readers keep the main story
// only (see their headers), and the same file always gives the same RichText.
// loadWordFile is loadWordDocument that also tells, from the same read of the
// file, whether it holds embedded files: entries under "word/embeddings/" of a
// docx or under an "Object " folder of an odt, which a copy never keeps; and whether
// it holds comments (a "word/comments*.xml" entry of a docx, an "annotation" element
// in the content of an odt), which no reader reads and no copy keeps.
//
// wordImageCount never throws and follows the reader the signature chooses, whatever
// the type says: "word/media/" entries of a docx (a folder entry included),
// "Pictures/" entries of an odt that do not end in "/", the \pict pictures of an RTF
// not counting their \nonshppict fallback copies, 0 for a doc, for a type without a
// word-processing reader, and whenever the file cannot be read. Files larger than maxWordFileSize are not
// read.
#pragma once

#include "library/office/RichText.h"

#include <QString>

#include <cstdint>
#include <filesystem>

namespace velquin {

inline constexpr std::uintmax_t maxWordFileSize = std::uintmax_t{256} << 20;

// Throws AnalysisError.
RichText loadWordDocument(const std::filesystem::path& path, const QString& contentType);

struct WordFile {
  RichText text;
  bool holdsEmbeddedFiles = false;
  bool holdsComments = false;
};

// Throws AnalysisError.
WordFile loadWordFile(const std::filesystem::path& path, const QString& contentType);

int wordImageCount(const std::filesystem::path& path, const QString& contentType);

}  // namespace velquin

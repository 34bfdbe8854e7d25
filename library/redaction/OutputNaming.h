// SPDX-License-Identifier: GPL-3.0-or-later
// Names of redacted copies.
//
// A name's extension is the text after its last "." when that dot is neither the
// first nor the last character ("a.tar.gz" -> "gz"; ".env", "notes" and "file."
// have none); the name without extension drops "." + extension, and a trailing dot
// ("file." -> "file"). outputURL gives the copy of Invoice.pdf the name
// Invoice_r.pdf, of notes notes_r, of .env env_r.env; a replacement extension takes
// the original's place (letter.doc + "docx" -> letter_r.docx); leading dots are
// dropped from the stem, and an empty stem becomes "file". Stems are shortened at a
// UTF-8 code-point boundary so that stem + "_r 9999" + extension fits in NAME_MAX
// (255 bytes), leaving room for the numbered names of moveNumbered.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velquin::OutputNaming {

constexpr std::size_t kMaxNameBytes = 255;

// Both operate on a file name (one path component), as UTF-8 bytes.
std::string pathExtension(const std::string& name);
std::string withoutExtension(const std::string& name);

// The first free name for the copy of `original` inside `workFolder`: stem + "_r" +
// extension, else stem + "_r N" + extension for N = 2, 3, ... A name is free when
// nothing (not even a dangling symbolic link) exists there and it is not the
// original itself.
// Whether `name` has the form outputURL gives copies: its name without extension
// ends in "_r" or in "_r N" for a number N.
bool isCopyName(const std::string& name);

std::filesystem::path outputURL(const std::filesystem::path& original,
                                const std::optional<std::string>& replacementExtension,
                                const std::filesystem::path& workFolder);

}  // namespace velquin::OutputNaming

// SPDX-License-Identifier: GPL-3.0-or-later
// A streaming writer of raster-only PDF files: one JPEG image per page and nothing
// else.
//
// The file is created exclusively (it must not exist; a symbolic link at the path
// is never followed) and begins with "%PDF-1.4" and a binary comment line. Each
// appendPage() writes that page's image XObject, its content stream
// ("q w 0 0 h 0 0 cm /Im0 Do Q") and its page object (/MediaBox [0 0 w h], in
// points) to the file before it returns, so the writer never holds an earlier
// page's bytes. The /Pages object's number is reserved first and the object is
// written by finish(), followed by the cross-reference table (entries of exactly
// 20 bytes), the trailer and "%%EOF". The document information dictionary is
// << /Creator (Velquin) >> and nothing else: no producer, no dates, no text, fonts,
// annotations, links or outline. Numbers are printed with std::to_chars, so the
// output does not depend on the locale, and the same pages always give the same
// bytes.
//
// A writer that is destroyed or discard()ed before finish() succeeded closes and
// deletes its file. Failures to create or write the file throw std::system_error
// carrying the errno value.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velquin {

class RasterPdfWriter {
 public:
  explicit RasterPdfWriter(std::filesystem::path path);
  ~RasterPdfWriter();

  RasterPdfWriter(const RasterPdfWriter&) = delete;
  RasterPdfWriter& operator=(const RasterPdfWriter&) = delete;

  // Appends a page of pageWidth × pageHeight points showing `jpeg`, a baseline or
  // progressive JPEG of pixelWidth × pixelHeight pixels in RGB, over the whole page.
  // Throws std::invalid_argument for non-positive or non-finite sizes. Any failure
  // discards the file.
  void appendPage(std::string_view jpeg, int pixelWidth, int pixelHeight, double pageWidth,
                  double pageHeight);

  // Writes the page tree, the cross-reference table and the trailer and closes the
  // file. The writer accepts nothing afterwards.
  void finish();

  // Closes and deletes an unfinished file; a failure to delete is ignored. Does
  // nothing after finish().
  void discard() noexcept;

  const std::filesystem::path& path() const { return path_; }
  int pageCount() const { return static_cast<int>(pageObjects_.size()); }

 private:
  int reserveObject();
  void beginObject(int number);
  void write(std::string_view bytes);
  void flush();
  void writeToFile(std::string_view bytes);
  void requireOpen() const;

  std::filesystem::path path_;
  int fd_ = -1;
  // Whether this writer created the file at path_, so that only its own file is
  // ever deleted.
  bool created_ = false;
  bool finished_ = false;
  std::uint64_t offset_ = 0;
  std::string pending_;
  // Byte offset of every object, indexed by object number − 1.
  std::vector<std::uint64_t> objectOffsets_;
  std::vector<int> pageObjects_;
  int pagesObject_ = 0;
  int infoObject_ = 0;
  int catalogObject_ = 0;
};

}  // namespace velquin

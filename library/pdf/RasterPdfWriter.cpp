// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/RasterPdfWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace velquin {

namespace {

// Pending small writes are sent to the file once they reach this size.
constexpr std::size_t flushThreshold = 64 * 1024;

std::string integerText(std::uint64_t value) {
  // 24 bytes hold the 20 digits of the largest 64-bit value.
  std::array<char, 24> buffer{};
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), end);
}

std::string integerText(int value) {
  // 16 bytes hold a sign and the 10 digits of any int.
  std::array<char, 16> buffer{};
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), end);
}

// A PDF real: fixed notation (PDF has no exponent form), at most four decimals,
// trailing zeros and a trailing point removed.
std::string realText(double value) {
  std::array<char, 64> buffer{};
  // Rounded to four decimals: 612 prints as 612.0000 and is cut to 612, and 0.35 prints as 0.3500
  // and is cut to 0.35.
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, 4);
  std::string text(buffer.data(), end);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // A tiny negative value rounds to -0.0000, which the cutting leaves as -0; it is printed as 0.
  if (text == "-0") text = "0";
  return text;
}

// Every object this writer makes has generation 0.
std::string objectReference(int number) { return integerText(number) + " 0 R"; }

// Ten digits of offset, five of generation, the type, and a two-byte end of line.
std::string xrefEntry(std::uint64_t offset, int generation, char type) {
  std::string entry = integerText(offset);
  // Example: offset 15, generation 0 and type n give "0000000015 00000 n \n", 10 + 1 + 5 + 1 + 1 +
  // 2 = 20 bytes.
  entry.insert(0, 10 - entry.size(), '0');
  std::string gen = integerText(generation);
  gen.insert(0, 5 - gen.size(), '0');
  entry += ' ';
  entry += gen;
  entry += ' ';
  entry += type;
  entry += " \n";
  return entry;
}

// generic_category because the values come from errno.
[[noreturn]] void throwErrno(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

}  // namespace

RasterPdfWriter::RasterPdfWriter(std::filesystem::path path) : path_(std::move(path)) {
  // O_EXCL makes the open fail when anything already exists at the path, so created_ below is set
  // only for a file this call made.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd_ < 0) throwErrno(errno, "cannot create " + path_.string());
  created_ = true;
  try {
    // The second line's bytes are all above 127, marking the file as binary.
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // Reserved in this order these are objects 1, 2 and 3; the /Pages object is only referenced
    // now and is written by finish().
    catalogObject_ = reserveObject();
    pagesObject_ = reserveObject();
    infoObject_ = reserveObject();
    beginObject(catalogObject_);
    write("<< /Type /Catalog /Pages " + objectReference(pagesObject_) + " >>\nendobj\n");
    beginObject(infoObject_);
    write("<< /Creator (Velquin) >>\nendobj\n");
    // Flushing here puts the header on disk before any page, so a write failure shows in the
    // constructor.
    flush();
  } catch (...) {
    // A half-written file is removed before the error goes on.
    discard();
    throw;
  }
}

RasterPdfWriter::~RasterPdfWriter() { discard(); }

int RasterPdfWriter::reserveObject() {
  // Offset 0 is a placeholder until beginObject(); numbers start at 1, so object n sits at index n
  // - 1.
  objectOffsets_.push_back(0);
  return static_cast<int>(objectOffsets_.size());
}

void RasterPdfWriter::beginObject(int number) {
  // The offset counts bytes already in the file plus those still pending, which is where the
  // object's first byte will land.
  objectOffsets_[static_cast<std::size_t>(number - 1)] = offset_ + pending_.size();
  write(integerText(number) + " 0 obj\n");
}

void RasterPdfWriter::requireOpen() const {
  // After finish() or a discard (fd_ is -1) every further call throws.
  if (fd_ < 0 || finished_) throw std::logic_error("the PDF file is no longer open");
}

void RasterPdfWriter::write(std::string_view bytes) {
  pending_.append(bytes);
  // Small writes are gathered and sent once they reach 64 KiB, or at an explicit flush().
  if (pending_.size() >= flushThreshold) flush();
}

void RasterPdfWriter::flush() {
  writeToFile(pending_);
  pending_.clear();
}

void RasterPdfWriter::writeToFile(std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // write may take fewer bytes than asked, so the loop resumes after them; an interrupted call
    // is retried.
    ssize_t written = ::write(fd_, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      throwErrno(errno, "cannot write " + path_.string());
    }
    data += written;
    left -= static_cast<std::size_t>(written);
    // offset_ counts only bytes that reached the file, which beginObject() and the cross-reference
    // table rely on.
    offset_ += static_cast<std::uint64_t>(written);
  }
}

void RasterPdfWriter::appendPage(std::string_view jpeg, int pixelWidth, int pixelHeight,
                                 double pageWidth, double pageHeight) {
  requireOpen();
  try {
    if (pixelWidth <= 0 || pixelHeight <= 0 || !std::isfinite(pageWidth) ||
        !std::isfinite(pageHeight) || pageWidth <= 0 || pageHeight <= 0) {
      throw std::invalid_argument("a PDF page needs a positive size");
    }
    // Three consecutive numbers per page: image, content stream, page.
    const int image = reserveObject();
    const int content = reserveObject();
    const int page = reserveObject();

    beginObject(image);
    write("<< /Type /XObject /Subtype /Image /Width " + integerText(pixelWidth) +
          " /Height " + integerText(pixelHeight) +
          " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
          integerText(static_cast<std::uint64_t>(jpeg.size())) + " >>\nstream\n");
    // The JPEG bypasses pending_, so pending bytes must reach the file first, or they would land
    // after the image and the offsets would be wrong.
    flush();
    writeToFile(jpeg);
    // /Length is the JPEG's exact size; the newline before endstream is outside it.
    write("\nendstream\nendobj\n");

    // The cm matrix scales the image's unit square to the whole page: 612 by 792 gives "q 612 0 0
    // 792 0 0 cm /Im0 Do Q".
    const std::string drawing =
        "q " + realText(pageWidth) + " 0 0 " + realText(pageHeight) + " 0 0 cm /Im0 Do Q";
    beginObject(content);
    write("<< /Length " + integerText(static_cast<std::uint64_t>(drawing.size())) +
          " >>\nstream\n" + drawing + "\nendstream\nendobj\n");

    beginObject(page);
    write("<< /Type /Page /Parent " + objectReference(pagesObject_) + " /MediaBox [0 0 " +
          realText(pageWidth) + " " + realText(pageHeight) +
          "] /Resources << /XObject << /Im0 " + objectReference(image) +
          " >> >> /Contents " + objectReference(content) + " >>\nendobj\n");
    flush();
    // Recorded only once all its objects are written, so /Kids never names a page whose writing
    // failed.
    pageObjects_.push_back(page);
  } catch (...) {
    discard();
    throw;
  }
}

void RasterPdfWriter::finish() {
  requireOpen();
  try {
    // Written at the end, so /Kids and /Count list every appended page, in order.
    beginObject(pagesObject_);
    write("<< /Type /Pages /Kids [");
    for (std::size_t i = 0; i < pageObjects_.size(); ++i) {
      write(i == 0 ? "" : " ");
      write(objectReference(pageObjects_[i]));
    }
    write("] /Count " + integerText(static_cast<std::uint64_t>(pageObjects_.size())) +
          " >>\nendobj\n");

    // Captured before the table is written: startxref must point at its first byte.
    const std::uint64_t xrefOffset = offset_ + pending_.size();
    // One more than the objects, for the free entry 0 that heads the table.
    const std::uint64_t size = objectOffsets_.size() + 1;
    write("xref\n0 " + integerText(size) + "\n");
    write(xrefEntry(0, 65535, 'f'));
    // objectOffsets_ is in object-number order, so entries 1 to n follow entry 0 as the table
    // needs.
    for (std::uint64_t objectOffset : objectOffsets_) write(xrefEntry(objectOffset, 0, 'n'));
    write("trailer\n<< /Size " + integerText(size) + " /Root " +
          objectReference(catalogObject_) + " /Info " + objectReference(infoObject_) +
          " >>\nstartxref\n" + integerText(xrefOffset) + "\n%%EOF\n");
    flush();
    // fd_ is cleared before throwing so discard() does not close it a second time; discard() still
    // deletes the file, as finished_ is false.
    if (::close(fd_) != 0) {
      fd_ = -1;
      throwErrno(errno, "cannot close " + path_.string());
    }
    fd_ = -1;
    // Set last: only a complete and closed file counts as finished, after which discard() keeps
    // it.
    finished_ = true;
  } catch (...) {
    discard();
    throw;
  }
}

void RasterPdfWriter::discard() noexcept {
  if (finished_) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Only a file this writer created is removed, and only once.
  if (created_) {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    created_ = false;
  }
  // Pending bytes are dropped with the file.
  pending_.clear();
}

}  // namespace velquin

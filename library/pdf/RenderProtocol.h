// SPDX-License-Identifier: GPL-3.0-or-later
// The messages between the program and its page-render child (velquin-render).
//
// The program sends one Request per page over a Unix stream socket; the child
// answers each with one ReplyHeader. A drawn page's pixels are then in the shared
// memory file the program gave the child (memfd), from its start, row after row,
// each row rowBytes() long (4 bytes a pixel for rgb32, 1 for grey, padded to a
// multiple of 4 bytes). Before each request the program makes that file at least
// sharedBytesFor(request) long; it never shrinks. A request travels as a 4-byte
// length and kRequestBytes bytes; every number is in the machine's own byte order
// (both ends are built together).
//
// The file to draw travels as an open descriptor, never as a name: the program
// opens Request::path itself (read-only, close-on-exec) and sends that one
// descriptor with the request's bytes (SCM_RIGHTS, DescriptorPassing). A name the
// program gives may hold only for the program (QtFileName's "/proc/self/fd/N"
// for a path whose bytes are not UTF-8); the child reads the file through its own
// descriptor and never resolves a path of the program's. A request that comes
// without exactly one descriptor, or with one that is not an open regular file,
// is not a request.
//
// A request in Format::pictures has the page listed, not drawn: the reply's
// pixelWidth is the number of images the page draws (PictureRegions), at most
// kMostPictures, and the shared file holds, from its start, one region after
// another as four doubles (left, top, width, height, fractions of the displayed
// page); its pixelHeight and dotsPerInch are 0. A page that draws more images
// than that is answered with the first kMostPictures.
//
// The page is drawn at scale = min(maxLongSide / its displayed long side,
// maxPixelsPerPoint) pixels per point: the redaction asks (5000, 300/72), text
// recognition (4000, 300/72), a preview or thumbnail (its pixel size, infinity).
//
// decodeRequest() refuses a request that is not one (wrong length, a page index
// below 0, a scale bound that is not a positive number, an unknown format):
// nothing. checkReply() is the program's check of what an untrusted child sent
// before a single pixel is read: a drawn page must have a positive finite page
// size, the format asked for, a bitmap of at least one pixel whose long side is
// within what the request allows (rounding counted) and whose bytes RenderLimits
// lets one render take, and byteCount exactly pixelBytes() of that bitmap, which
// sharedBytesFor(request) always holds; a list of pictures must have at most
// kMostPictures regions and byteCount exactly their bytes.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace velquin::RenderProtocol {

enum class Format : std::uint8_t { rgb32 = 1, grey = 2, pictures = 3 };

inline constexpr std::int32_t kMostPictures = 4096;
inline constexpr std::int64_t kPictureRegionBytes = 4 * sizeof(double);

// What the child could do with a request.
enum class Status : std::uint8_t {
  drawn = 1,       // the pixels follow
  unreadable = 2,  // the file cannot be opened as a PDF, or is locked
  noPage = 3,      // the page does not exist or has no size
  tooLarge = 4,    // the bitmap passes the pixel limit or what one render may take
  failed = 5,      // the drawing failed
  outOfMemory = 6, // memory ran out while drawing; the child ends after saying so
};

// The bytes of a request after its length.
inline constexpr std::uint32_t kRequestBytes = 4 + 8 + 8 + 1;

struct Request {
  QString path;  // the program's name of the file; it is opened, not sent
  int pageIndex = 0;
  double maxLongSide = 0;
  double maxPixelsPerPoint = 0;
  Format format = Format::rgb32;
};

struct ReplyHeader {
  Status status = Status::failed;
  double pageWidth = 0;   // the displayed page size in points
  double pageHeight = 0;
  std::int32_t pixelWidth = 0;
  std::int32_t pixelHeight = 0;
  Format format = Format::rgb32;
  double dotsPerInch = 0;
  std::uint64_t byteCount = 0;
};

inline constexpr std::size_t kReplyHeaderBytes = 1 + 8 + 8 + 4 + 4 + 1 + 8 + 8;

std::int64_t rowBytes(Format format, std::int64_t width);
std::int64_t pixelBytes(Format format, std::int64_t width, std::int64_t height);
// The bytes of the largest bitmap the request allows, within what one render may
// take.
std::int64_t sharedBytesFor(const Request& request);

// The length-prefixed request, without its path.
QByteArray encodeRequest(const Request& request);
// The request's bytes after the length; the path of what it gives is empty.
std::optional<Request> decodeRequest(const QByteArray& payload);

QByteArray encodeReplyHeader(const ReplyHeader& header);
ReplyHeader decodeReplyHeader(const char (&bytes)[kReplyHeaderBytes]);

// The scale the child draws a page of that displayed size at.
double scaleFor(const Request& request, double pageWidth, double pageHeight);

bool checkReply(const Request& request, const ReplyHeader& header);

}  // namespace velquin::RenderProtocol

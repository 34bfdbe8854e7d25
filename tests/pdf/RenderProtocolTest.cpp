// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/RenderProtocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velquin {
namespace {

using RenderProtocol::Format;
using RenderProtocol::ReplyHeader;
using RenderProtocol::Request;
using RenderProtocol::Status;

// Checks the render protocol's three jobs: encoding a request and decoding it again, deciding with
// checkReply whether a reply header fits the request that asked for it, and encoding and decoding
// a reply header. Encoded requests carry a 4-byte prefix ahead of kRequestBytes of payload, and
// decodeRequest is given the payload alone. Malformed payloads must decode to no request at all.
// Reply headers are judged against a table of named cases. kNoCap, positive infinity, fills the
// fourth Request field wherever these tests want no limit there.
constexpr double kNoCap = std::numeric_limits<double>::infinity();

// A request's file travels as a descriptor beside it: no name of the program's
// is in its bytes.
TEST(RenderProtocol, ARequestComesThroughWithoutItsPathAndWhatIsNotOneIsRefused) {
  // The path has a space and an accented letter, so any part of it that reached the encoded bytes
  // would be easy to find; 300 / 72.0 is about 4.17.
  const Request sent{QStringLiteral("/tmp/scan é.pdf"), 3, 5000, 300 / 72.0, Format::grey};
  const QByteArray bytes = RenderProtocol::encodeRequest(sent);
  // mid(4) is used throughout because decodeRequest takes only the bytes after this 4-byte prefix.
  ASSERT_EQ(bytes.size(), qsizetype(4 + RenderProtocol::kRequestBytes));
  EXPECT_FALSE(bytes.contains("scan"));
  const std::optional<Request> received = RenderProtocol::decodeRequest(bytes.mid(4));
  ASSERT_TRUE(received);
  // The path is never encoded, so it decodes as empty; the other fields come through as sent.
  EXPECT_TRUE(received->path.isEmpty());
  EXPECT_EQ(received->pageIndex, 3);
  EXPECT_EQ(received->maxLongSide, 5000);
  EXPECT_EQ(received->format, Format::grey);

  // Takes the request by value so braced initialisers can be passed straight in, and strips the
  // prefix as above.
  const auto payloadOf = [](Request request) { return RenderProtocol::encodeRequest(request).mid(4); };
  // In order: no bytes, a 10-byte truncation, a full payload with trailing bytes, a negative page
  // index, a zero and a NaN long side, a negative fourth field, and a format value outside the
  // enum.
  const QByteArray refused[] = {
      {},
      bytes.mid(4, 10),
      bytes.mid(4) + "/a.pdf",
      payloadOf({"/a.pdf", -1, 1400, kNoCap, Format::rgb32}),
      payloadOf({"/a.pdf", 0, 0, kNoCap, Format::rgb32}),
      payloadOf({"/a.pdf", 0, std::nan(""), kNoCap, Format::rgb32}),
      payloadOf({"/a.pdf", 0, 1400, -1, Format::rgb32}),
      payloadOf({"/a.pdf", 0, 1400, kNoCap, static_cast<Format>(9)}),
  };
  // The array has no names, so the payload's size is what tells a failing entry apart.
  for (const QByteArray& payload : refused) EXPECT_FALSE(RenderProtocol::decodeRequest(payload)) << payload.size();
}

// What a child sends is checked against the request before any pixel is read.
TEST(RenderProtocol, AReplyIsTakenOnlyWhenTheRequestAllowsIt) {
  // Preview is capped at 1400 pixels on the long side in rgb32, copy at 5000 in grey, and pictures
  // asks for a list rather than a bitmap.
  const Request preview{"/a.pdf", 0, 1400, kNoCap, Format::rgb32};
  const Request copy{"/a.pdf", 0, 5000, 300 / 72.0, Format::grey};
  const Request pictures{"/a.pdf", 0, 4000, 300 / 72.0, Format::pictures};
  // Builds a list reply: count takes the slot drawn uses for the pixel width and height the slot
  // for the pixel height. In the cases each listed picture costs 32 bytes, so three pictures give
  // 96.
  const auto listed = [](int count, int height, std::uint64_t bytes) {
    return ReplyHeader{Status::drawn, 595, 842, count, height, Format::pictures, 0, bytes};
  };
  const auto drawn = [](double width, double height, int pixelWidth, int pixelHeight, Format format, int bytes) {
    return ReplyHeader{Status::drawn, width, height, pixelWidth, pixelHeight, format, 72, std::uint64_t(bytes)};
  };
  // Worked numbers. An A4 preview capped at 1400 gives 1400 × 595 / 842 ≈ 989 wide, at 4 bytes a
  // pixel. A copy at 300 / 72 gives 595 × 4.17 ≈ 2479 by 842 × 4.17 ≈ 3508. Its grey rows are only
  // taken padded to 2480 bytes, and 2479-byte rows are refused. The "huge" page is taken because
  // its bitmap still fits the 5000 cap. 30000 × 30000 is refused even under a 1e6 cap.
  const struct {
    const char* name;
    Request request;
    ReplyHeader reply;
    bool taken;
  } cases[] = {
      {"an A4 preview", preview, drawn(595, 842, 989, 1400, Format::rgb32, 989 * 1400 * 4), true},
      {"an A4 copy page in grey, rows padded", copy, drawn(595, 842, 2479, 3508, Format::grey, 2480 * 3508), true},
      {"grey rows unpadded", copy, drawn(595, 842, 2479, 3508, Format::grey, 2479 * 3508), false},
      {"a failure without pixels", preview, {Status::failed, 0, 0, 0, 0, Format::rgb32, 0, 0}, true},
      {"a failure with pixels", preview, {Status::failed, 0, 0, 0, 0, Format::rgb32, 0, 16}, false},
      {"more pixels than asked for", preview, drawn(595, 842, 1000, 1500, Format::rgb32, 1000 * 1500 * 4), false},
      {"a page said to be huge", copy, drawn(1e9, 1e9, 5000, 5000, Format::grey, 5000 * 5000), true},
      {"a bitmap past what a render may take", {"/a.pdf", 0, 1e6, kNoCap, Format::rgb32},
       drawn(100, 100, 30000, 30000, Format::rgb32, 0), false},
      {"another format", preview, drawn(595, 842, 989, 1400, Format::grey, 989 * 1400), false},
      {"bytes that do not match", preview, drawn(595, 842, 989, 1400, Format::rgb32, 989 * 1400 * 4 + 1), false},
      {"an empty bitmap", preview, drawn(595, 842, 0, 1400, Format::rgb32, 0), false},
      {"a page size that is no number", preview, drawn(std::nan(""), 842, 989, 1400, Format::rgb32, 989 * 1400 * 4),
       false},
      {"three pictures listed", pictures, listed(3, 0, 3 * 32), true},
      {"a page without pictures", pictures, listed(0, 0, 0), true},
      {"the most pictures a list holds", pictures,
       listed(RenderProtocol::kMostPictures, 0, RenderProtocol::kMostPictures * 32), true},
      {"more pictures than a list holds", pictures,
       listed(RenderProtocol::kMostPictures + 1, 0, (RenderProtocol::kMostPictures + 1) * 32), false},
      {"a list whose bytes do not match", pictures, listed(3, 0, 3 * 32 + 8), false},
      {"a list with a bitmap's height", pictures, listed(3, 1, 3 * 32), false},
      {"pixels for a list", pictures, drawn(595, 842, 989, 1400, Format::rgb32, 989 * 1400 * 4), false},
      {"a list for pixels", preview, listed(3, 0, 3 * 32), false},
  };
  // Each case's name is printed when its verdict differs.
  for (const auto& c : cases) EXPECT_EQ(RenderProtocol::checkReply(c.request, c.reply), c.taken) << c.name;
}

// Round-trips a reply header through a raw buffer of exactly kReplyHeaderBytes. It then shows that
// an unknown status decodes as failed rather than being rejected.
TEST(RenderProtocol, AReplyHeaderComesThrough) {
  const ReplyHeader sent{Status::drawn, 595, 842, 989, 1400, Format::grey, 120.5, 989 * 1400};
  const QByteArray bytes = RenderProtocol::encodeReplyHeader(sent);
  ASSERT_EQ(bytes.size(), static_cast<qsizetype>(RenderProtocol::kReplyHeaderBytes));
  char raw[RenderProtocol::kReplyHeaderBytes];
  std::copy(bytes.begin(), bytes.end(), raw);
  const ReplyHeader received = RenderProtocol::decodeReplyHeader(raw);
  EXPECT_EQ(received.status, Status::drawn);
  EXPECT_EQ(received.pixelWidth, 989);
  EXPECT_EQ(received.format, Format::grey);
  // 120.5 checks that a fractional dots-per-inch value survives encoding.
  EXPECT_EQ(received.dotsPerInch, 120.5);
  EXPECT_EQ(received.byteCount, 989u * 1400u);
  // The first byte carries the status. 77 stands here for a status the protocol does not know.
  raw[0] = 77;
  EXPECT_EQ(RenderProtocol::decodeReplyHeader(raw).status, Status::failed) << "an unknown status";
}

}  // namespace
}  // namespace velquin

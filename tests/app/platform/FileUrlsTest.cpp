// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/platform/FileUrls.h"
#include "tests/app/support/FileUrlPaths.h"

namespace velquin {
namespace {

using test::pathsOf;

// Only CRLF ends a line, so a bare LF stays inside the name. Percent escapes decode to raw bytes
// even when those bytes are not UTF-8. Comment lines and empty lines yield nothing. A URL that is
// not a local file (another host, or https) still yields an entry, whose path pathsOf reports as
// empty.
TEST(UriListURLs, SplitsOnCarriageReturnLineFeedOnlyAndKeepsEveryByte) {
  struct Case {
    std::string name;
    QByteArray list;
    std::vector<std::string> paths;
  };
  // "localhost" counts as the local machine, while any other host does not.
  const Case cases[] = {
      {"two files", "file:///tmp/a.txt\r\nfile:///tmp/b.txt\r\n", {"/tmp/a.txt", "/tmp/b.txt"}},
      {"last line without its end", "file:///tmp/a.txt\r\nfile:///tmp/b.txt", {"/tmp/a.txt", "/tmp/b.txt"}},
      {"a raw line feed stays in its name", "file:///tmp/line\nfeed.txt\r\n", {"/tmp/line\nfeed.txt"}},
      {"an escaped line feed", "file:///tmp/line%0Afeed.txt\r\n", {"/tmp/line\nfeed.txt"}},
      {"a raw byte that is not UTF-8", "file:///tmp/caf\xe9.txt\r\n", {"/tmp/caf\xe9.txt"}},
      {"an escaped byte that is not UTF-8", "file:///tmp/caf%E9.txt\r\n", {"/tmp/caf\xe9.txt"}},
      {"UTF-8", "file:///tmp/caf%C3%A9.txt\r\n", {"/tmp/caf\xc3\xa9.txt"}},
      {"a tab and a space", "file:///tmp/a%09b%20c.txt\r\n", {"/tmp/a\tb c.txt"}},
      {"localhost", "file://localhost/tmp/a.txt\r\n", {"/tmp/a.txt"}},
      {"comments and empty lines", "# a comment\r\n\r\nfile:///tmp/a.txt\r\n", {"/tmp/a.txt"}},
      {"another host is no local file", "file://server/tmp/a.txt\r\n", {""}},
      {"a web address", "https://example.org/a.txt\r\n", {""}},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(pathsOf(uriListURLs(item.list)), item.paths);
  }
}

// Outbound URLs are made from the path's bytes: a name that is not UTF-8 keeps
// its bytes, and one that is gives the URL Qt makes from its text.
TEST(FileURL, EncodesEveryByteAndReadsBackAsTheSamePath) {
  struct Case {
    std::string name;
    std::string path;
    QByteArray encoded;
  };
  // Space, #, ? and % are escaped as %20, %23, %3F and %25, so the decoded path cannot be read as
  // a fragment or query. Sub-delimiters and ':', '@' stay literal, as the last case shows.
  const Case cases[] = {
      {"plain", "/tmp/report_r.pdf", "file:///tmp/report_r.pdf"},
      {"a byte that is not UTF-8", "/tmp/caf\xe9_r.txt", "file:///tmp/caf%E9_r.txt"},
      {"UTF-8", "/tmp/caf\xc3\xa9_r.txt", "file:///tmp/caf%C3%A9_r.txt"},
      {"space, hash, question mark, percent", "/tmp/a b#1?%_r.txt", "file:///tmp/a%20b%231%3F%25_r.txt"},
      {"a line feed and a tab", "/tmp/line\nfeed\tx_r.txt", "file:///tmp/line%0Afeed%09x_r.txt"},
      {"path characters stay", "/tmp/a&b=c,d;e@f:g(h)!$'*+_r.txt", "file:///tmp/a&b=c,d;e@f:g(h)!$'*+_r.txt"},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    // Each case is checked as a round trip. The URL is fully encoded to the expected bytes,
    // decoded back to the same native bytes, and then passed through uriListURLs as a one-line
    // list.
    const QUrl url = fileURL(item.path);
    EXPECT_EQ(url.toEncoded(QUrl::FullyEncoded), item.encoded);
    EXPECT_EQ(localFilePath(url).native(), item.path);
    EXPECT_EQ(pathsOf(uriListURLs(url.toEncoded() + "\r\n")), std::vector<std::string>{item.path});
    // QString::fromStdString decodes UTF-8, so a path with other bytes would not keep them. The
    // comparison with Qt's own URL is therefore made only for valid UTF-8.
    if (QByteArray::fromStdString(item.path).isValidUtf8()) {
      EXPECT_EQ(url, QUrl::fromLocalFile(QString::fromStdString(item.path)));
    }
  }
}

}  // namespace
}  // namespace velquin

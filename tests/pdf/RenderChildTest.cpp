// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/RenderChild.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "library/documents/QtFileName.h"
#include "library/pdf/ChildPageRenderer.h"
#include "library/pdf/DescriptorPassing.h"
#include "library/pdf/PageRenderer.h"
#include "library/pdf/RenderHelper.h"
#include "library/pdf/SanitizerBuild.h"
#include "tests/pdf/PdfFileFolder.h"
#include "tests/pdf/PdfTestFiles.h"
#include "tests/support/SlowPdf.h"

namespace velquin {
namespace {

using Clock = std::chrono::steady_clock;
using RenderProtocol::Format;
using RenderProtocol::Request;
using testing::makePdf;
using testing::textContent;

// Passed as the pixels-per-point cap where only the long side should bound the scale: std::min
// with infinity yields the long-side ratio, e.g. 160 / 792 for a 612 x 792 point page.
constexpr double kNoCap = std::numeric_limits<double>::infinity();
constexpr std::int64_t kMegabyte = 1024 * 1024;

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS").
std::int64_t ownStatusBytes(const std::string& field) {
  // Each line of the file is a key with its colon, a number and a unit, so reading word by word
  // finds the key and the two words after it.
  std::ifstream status("/proc/self/status");
  std::string key;
  std::int64_t kilobytes = 0;
  std::string unit;
  while (status >> key) {
    // Keys are read with their colon, so `field` is given without one; "VmRSS" then matches
    // "VmRSS:" but not a longer key that starts with the same letters.
    if (key == field + ":") {
      status >> kilobytes >> unit;
      // The kernel reports these fields in kB, so the count is scaled by 1024; the unit word is
      // read only to consume it.
      return kilobytes * 1024;
    }
    // Skips the rest of a line whose key did not match, so the next extraction starts at the next
    // line's key.
    status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  // -1 when no line carries the field, which includes a file that could not be opened.
  return -1;
}

// Signal 0 only checks for the process; kill still succeeds on a child that ended but was not
// reaped, so this is true only once the process has been waited for.
bool processGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// How many descriptors process `pid` has open.
int openDescriptors(pid_t pid) {
  // The error_code form ends the loop instead of throwing when /proc/<pid>/fd is missing or
  // unreadable, returning the count so far (0 if it never opened).
  std::error_code error;
  int count = 0;
  // One entry per open descriptor. Counting this process includes the iterator's own descriptor on
  // the directory, the same in every call, so counts taken here stay comparable.
  for (std::filesystem::directory_iterator entry("/proc/" + std::to_string(pid) + "/fd", error), end;
       !error && entry != end; entry.increment(error)) {
    ++count;
  }
  return count;
}

// exitCode stays -1 unless the program exited normally, so a failed start or a death by signal
// matches no expected code; replies holds every byte read back, in order.
struct HelperRun {
  int exitCode = -1;
  QByteArray replies;
};

// Runs velquin-render as RenderChild starts it (a socket as standard input and
// output, a shared memory file of `pixelBytes` as descriptor 3), sends it `input`
// with `descriptors`, closes the sending side and collects its answers until it
// ends (at most 30 s; a program still running then is killed).
HelperRun runHelper(const std::vector<std::string>& arguments, const QByteArray& input,
                    const std::vector<int>& descriptors, std::int64_t pixelBytes = 1 << 20) {
  HelperRun run;
  int pair[2];
  // MFD_CLOEXEC keeps the memory file out of the helper except where the dup2 below places it as
  // descriptor 3, since dup2 clears close-on-exec on its copy.
  const int pixels = memfd_create("pixels", MFD_CLOEXEC);
  if (pixels < 0 || ftruncate(pixels, pixelBytes) != 0 ||
      socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    ADD_FAILURE() << "no socket or shared memory for the helper";
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input and output are the same socket end, so the helper reads requests and writes
  // replies on one stream.
  posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
  posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pixels, 3);
  // Closes every descriptor from 4 up in the spawned process, so only 0 to 3 reach the helper
  // whatever this test process has open.
  posix_spawn_file_actions_addclosefrom_np(&actions, 4);
  // argv[0] is the helper's own path; the dereference relies on the binary having been found,
  // which the test asserts before calling this.
  std::vector<std::string> words{*RenderHelper::path()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // `words` outlives posix_spawn, so the pointers into its strings stay valid; the list must end
  // with a null pointer.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its copies of the helper's ends so that, once the helper exits, reading
  // pair[0] returns 0 instead of waiting.
  close(pair[1]);
  close(pixels);
  if (spawned != 0) {
    close(pair[0]);
    ADD_FAILURE() << "velquin-render did not start";
    return run;
  }
  // With empty input nothing is sent; the descriptors travel as ancillary data along with the
  // request bytes.
  if (!input.isEmpty()) DescriptorPassing::send(pair[0], input, descriptors);
  // Half-close: the helper sees end of input after whatever was sent, so cases can test zero, one,
  // two or a truncated request, while replies can still be read.
  shutdown(pair[0], SHUT_WR);
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  char buffer[4096];
  while (Clock::now() < deadline) {
    pollfd ready{pair[0], POLLIN, 0};
    // 100 ms polls recheck the 30 s deadline even while the helper writes nothing; a timeout or an
    // interrupted poll just loops.
    if (poll(&ready, 1, 100) <= 0) continue;
    const ssize_t got = read(pair[0], buffer, sizeof buffer);
    // 0 is end of stream (the helper closed its side or exited) and negative an error; both stop
    // collecting.
    if (got <= 0) break;
    run.replies.append(buffer, got);
  }
  close(pair[0]);
  // Only a helper still running at the deadline is killed; otherwise waitpid reaps one that has
  // ended or is about to.
  if (Clock::now() >= deadline) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

class RenderChildTest : public testing::PdfFileFolder {
 protected:
  // Three pages: a plain one, one turned by 90 and one with a crop box smaller than its page, so
  // looping over pages exercises size, rotation and cropping.
  QString textPdf(const QString& name) {
    return write(name, makePdf({{textContent({"IBAN IT60 X054 2811 1010 0000 0123 456"})},
                                {textContent({"Turned page"}), "/Rotate 90"},
                                {textContent({"Cropped"}), "/CropBox [10 20 400 500]"}}));
  }
};

TEST_F(RenderChildTest, DrawsEveryPageAsThePageRendererDoesInOneChild) {
  const QString first = textPdf("first.pdf");
  const QString second = textPdf("second.pdf");
  const auto document = PageRenderer::openDocument(first);
  ASSERT_TRUE(document);
  // Each case pairs a long-side bound with a pixels-per-point cap; the child must choose the same
  // scale computed below.
  const struct {
    double maxLongSide;
    double maxPixelsPerPoint;
    Format format;
  } cases[] = {
      {5000, 300 / 72.0, Format::rgb32},  // the redaction's copy
      {4000, 300 / 72.0, Format::grey},   // text recognition
      {1400, kNoCap, Format::rgb32},      // the review's preview, enlarged
      {160, kNoCap, Format::rgb32},       // a thumbnail
  };
  RenderChild child;
  pid_t firstChild = 0;
  for (const auto& c : cases) {
    for (int index = 0; index < document->numPages(); ++index) {
      const auto page = document->page(index);
      const QSizeF size = page->pageSizeF();
      // For a 612 x 792 page: long side 1400 and no cap gives 1400 / 792, about 1.77; 5000 with
      // 300 / 72 gives the cap, about 4.17, since 5000 / 792 is about 6.31.
      const double scale = std::min(c.maxLongSide / std::max(size.width(), size.height()), c.maxPixelsPerPoint);
      QImage expected = PageRenderer::render(*page, scale);
      // Grey requests are compared with the reference in 8-bit grayscale, so the child must
      // deliver that exact format and the same values.
      if (c.format == Format::grey) expected = expected.convertToFormat(QImage::Format_Grayscale8);
      const RenderChild::Result drawn = child.render({first, index, c.maxLongSide, c.maxPixelsPerPoint, c.format});
      ASSERT_TRUE(drawn.page) << "page " << index << ": " << RenderChild::reason(drawn.failure, index);
      EXPECT_EQ(drawn.page->size, size);
      // Exact pixel equality: the child must draw with the same renderer and scale, not a
      // resampled copy.
      EXPECT_TRUE(drawn.page->image == expected) << "page " << index << " at " << c.maxLongSide;
      EXPECT_EQ(drawn.page->image.dotsPerMeterX(), expected.dotsPerMeterX());
      // The id is taken after the first render and compared with every later one, so a restarted
      // child fails the check.
      if (firstChild == 0) firstChild = child.processId();
      EXPECT_EQ(child.processId(), firstChild) << "every page is drawn by the first child";
    }
  }
  // The third page of another file, to show that switching files does not restart the child.
  EXPECT_TRUE(child.render({second, 2, 160, kNoCap, Format::rgb32}).page);
  EXPECT_EQ(child.processId(), firstChild) << "another file is drawn by the same child";
  child.end();
  // end() must have reaped the child, not only signalled it, for processGone to see ESRCH.
  EXPECT_TRUE(processGone(firstChild));
}

// Pixels let go stay the page's: the released rows, and what was drawn into
// them, read back as they were, whatever part was let go.
TEST_F(RenderChildTest, PixelsLetGoReadBackAsTheyWere) {
  const QString pdf = textPdf("released.pdf");
  const auto document = PageRenderer::openDocument(pdf);
  ASSERT_TRUE(document);
  const auto page = document->page(0);
  const QSizeF size = page->pageSizeF();
  QImage expected = PageRenderer::render(*page, std::min(5000 / std::max(size.width(), size.height()), 300 / 72.0));
  // The reference gets the same black block, 300 pixels by 40 rows, that is painted into the
  // child's image below, so equality shows those writes survive a release.
  for (int row = 0; row < 40; ++row) std::fill_n(reinterpret_cast<QRgb*>(expected.scanLine(row)), 300, qRgb(0, 0, 0));
  const struct {
    const char* name;
    double rowsLetGo;  // a share of the page's rows
  } cases[] = {{"nothing", 0}, {"less than a memory page", 0.0001}, {"half the rows", 0.5}, {"all rows", 1}};
  RenderChild child;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RenderChild::Result drawn = child.render({pdf, 0, 5000, 300 / 72.0, Format::rgb32});
    ASSERT_TRUE(drawn.page);
    QImage& image = drawn.page->image;
    // If writing through scanLine detached the image into a private copy, its bits would move; the
    // check after the writes rules that out.
    const uchar* shared = image.constBits();
    for (int row = 0; row < 40; ++row) std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(row)), 300, qRgb(0, 0, 0));
    ASSERT_EQ(image.constBits(), shared) << "drawn into where it lies";
    // At 300 dpi a 612 x 792 page is about 2550 x 3300 pixels and 10200 bytes a row, so half the
    // rows release about 16.8 MB from the start of the pixels.
    child.releasePixels(static_cast<std::int64_t>(c.rowsLetGo * image.height()) * image.bytesPerLine());
    EXPECT_TRUE(image == expected);
    // The call without a count follows the partial one; the image must still read back whole after
    // both.
    child.releasePixels();
    EXPECT_TRUE(image == expected);
  }
}

// A 2 x 2 grey image drawn inline into the rectangle (x, y, width, height) of
// the page, in points from its bottom left, after `before` (a clip, say).
QByteArray inlineImage(int x, int y, int width, int height, const QByteArray& before = {}) {
  // q and Q save and restore the graphics state, so the cm scaling and any clip in `before` do not
  // reach later operators; cm maps the image's unit square onto the rectangle.
  return "q " + before + " " + QByteArray::number(width) + " 0 0 " + QByteArray::number(height) + " " +
         QByteArray::number(x) + " " + QByteArray::number(y) + " cm BI /W 2 /H 2 /CS /G /BPC 8 ID abcd\nEI Q ";
}

// Expected rectangles measure y from the displayed top: a picture at y 600 and 100 high on a
// 792-point page ends at 700, 92 points below the top, hence 92 / 792.
TEST_F(RenderChildTest, ThePicturesOfAPageAreListedWhereTheyAreDrawn) {
  const QByteArray text = textContent({"Verbale"});
  const struct {
    const char* name;
    testing::PdfPage page;
    std::vector<QRectF> expected;  // fractions of the displayed page
  } cases[] = {
      {"text alone", {text}, {}},
      {"a picture below the text", {text + " " + inlineImage(50, 600, 200, 100) + text},
       {QRectF(50 / 612.0, 92 / 792.0, 200 / 612.0, 100 / 792.0)}},
      {"on a page turned by 90", {inlineImage(50, 600, 200, 100), "/Rotate 90"},
       {QRectF(600 / 792.0, 50 / 612.0, 100 / 792.0, 200 / 612.0)}},
      {"cut by its clip", {inlineImage(50, 600, 200, 100, "50 600 100 100 re W n")},
       {QRectF(50 / 612.0, 92 / 792.0, 100 / 612.0, 100 / 792.0)}},
      {"partly off the page", {inlineImage(512, 0, 200, 100)}, {QRectF(512 / 612.0, 692 / 792.0, 100 / 612.0, 100 / 792.0)}},
      {"wholly off the page", {inlineImage(700, 100, 200, 100)}, {}},
      {"two pictures", {inlineImage(0, 0, 100, 100) + inlineImage(306, 396, 306, 396)},
       {QRectF(0, 692 / 792.0, 100 / 612.0, 100 / 792.0), QRectF(0.5, 0, 0.5, 0.5)}},
  };
  RenderChild child;
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = write(QStringLiteral("pictures-%1.pdf").arg(++made), makePdf({c.page}));
    // The pictures format lists rectangles only, so the page comes back with a null image.
    const RenderChild::Result listed = child.render({path, 0, 4000, 300 / 72.0, Format::pictures});
    ASSERT_TRUE(listed.page) << RenderChild::reason(listed.failure, 0);
    EXPECT_TRUE(listed.page->image.isNull());
    // Sizes are compared first so the loop indexes only existing entries; entries are matched in
    // drawing order.
    ASSERT_EQ(listed.page->pictures.size(), c.expected.size());
    for (std::size_t k = 0; k < c.expected.size(); ++k) {
      const QRectF& found = listed.page->pictures[k];
      const QRectF& expected = c.expected[k];
      for (const auto& [got, want] : {std::pair{found.x(), expected.x()}, {found.y(), expected.y()},
                                      {found.width(), expected.width()}, {found.height(), expected.height()}}) {
        EXPECT_NEAR(got, want, 1e-6) << "picture " << k;
      }
    }
  }
}

// Page index 3 is past the three pages; the other cases are a text file, a missing name, a FIFO, a
// directory, an empty path and a page zero points high.
TEST_F(RenderChildTest, WhatTheChildCannotDrawIsAFailureWithItsReason) {
  const QString plain = textPdf("plain.pdf");
  const QString pipe = folderPath("pipe.pdf");
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString folder = folderPath("folder.pdf");
  ASSERT_EQ(mkdir(QFile::encodeName(folder).constData(), 0700), 0);
  const struct {
    QString path;
    int page;
    RenderChild::Failure failure;
    const char* reason;
  } cases[] = {
      {plain, 3, RenderChild::Failure::unreadable, "page 4 could not be read"},
      {write("notes.pdf", "IBAN IT60 X054 2811 1010 0000 0123 456"), 0, RenderChild::Failure::unreadable,
       "page 1 could not be read"},
      {folderPath("missing.pdf"), 0, RenderChild::Failure::unreadable, "page 1 could not be read"},
      {pipe, 0, RenderChild::Failure::unreadable, "page 1 could not be read"},
      {folder, 0, RenderChild::Failure::unreadable, "page 1 could not be read"},
      {{}, 0, RenderChild::Failure::unreadable, "page 1 could not be read"},
      {write("flat.pdf", makePdf({{textContent({"Flat"}), {}, "[0 0 612 0]"}})), 0,
       RenderChild::Failure::unreadable, "page 1 could not be read"},
  };
  RenderChild child;
  for (const auto& c : cases) {
    const RenderChild::Result drawn = child.render({c.path, c.page, 1400, kNoCap, Format::rgb32});
    EXPECT_FALSE(drawn.page) << c.path.toStdString();
    EXPECT_EQ(drawn.failure, c.failure) << c.path.toStdString();
    // reason() numbers pages from 1, so index 3 reads "page 4".
    EXPECT_EQ(RenderChild::reason(drawn.failure, c.page), c.reason);
  }
  // After seven failed requests the same RenderChild still draws.
  EXPECT_TRUE(child.render({plain, 0, 160, kNoCap, Format::rgb32}).page) << "the child still serves";
}

// The child draws from the descriptor this process opened and sent it, so a name
// that opens the file only here (QtFileName's "/proc/self/fd/N" for bytes that
// are not UTF-8) is drawn as a UTF-8 name is.
TEST_F(RenderChildTest, AFileNamedInAnyBytesIsDrawnAndThumbnailed) {
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"UTF-8", "caff\xc3\xa8 \xe2\x82\xac.pdf"},
      {"Latin-1", "caf\xe9.pdf"},
      {"bytes of no encoding", "scan\xff\xfe\x80.pdf"},
  };
  RenderChild child;
  ChildPageRenderer pages;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = makePdf({{textContent({"IBAN IT60 X054 2811 1010 0000 0123 456"})},
                                      {textContent({"Turned page"}), "/Rotate 90"}});
    const std::filesystem::path path = writeNamed(c.file, bytes);
    // QtFileName gives the bytes a QString; for names that are not UTF-8 this is the
    // /proc/self/fd/N form that only this process can open.
    const QtFileName name(path);
    const auto document = PageRenderer::openDocument(name.text());
    ASSERT_TRUE(document);
    for (int index = 0; index < 2; ++index) {
      const RenderChild::Result drawn = child.render({name.text(), index, 1400, kNoCap, Format::rgb32});
      ASSERT_TRUE(drawn.page) << RenderChild::reason(drawn.failure, index);
      EXPECT_EQ(drawn.page->size, document->page(index)->pageSizeF());
      // 1400 / 792 is the long-side scale for both pages: the turned page is 792 wide and 612
      // high, so its long side is still 792.
      EXPECT_TRUE(drawn.page->image == PageRenderer::render(*document->page(index), 1400.0 / 792));
    }
    // Page index 1 is the turned page, 792 x 612 as shown; fitting its long side to 160 gives 612
    // x 160 / 792, about 123.6, so 160 x 124.
    const std::optional<QImage> thumbnail = pages.thumbnail(name.text(), SupportedFileKind::pdf, 1, 160);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), QSize(160, 124));
  }
}

// However many pages and documents a child draws, it holds the descriptor of one
// open document at most, and this process keeps none of those it opened for it.
TEST_F(RenderChildTest, NeitherProcessKeepsTheDescriptorsOfThePagesDrawn) {
  // files[3] is not a PDF and files[4] is removed before use, so every round mixes successful
  // draws with failures.
  const QByteArray pdf = makePdf({{textContent({"First"})}, {textContent({"Second"})}, {textContent({"Third"})}});
  const std::filesystem::path files[] = {
      writeNamed("uno.pdf", pdf),
      writeNamed("caf\xe9.pdf", pdf),
      writeNamed("scan\xff.pdf", pdf),
      writeNamed("notes\xe9.pdf", "IBAN IT60 X054 2811 1010 0000 0123 456"),
      writeNamed("gone\xe9.pdf", pdf),
  };
  std::filesystem::remove(files[4]);
  std::vector<std::unique_ptr<QtFileName>> names;
  // Made before `own` is counted, so descriptors the names keep for their /proc/self/fd form are
  // part of this process's baseline.
  for (const std::filesystem::path& file : files) names.push_back(std::make_unique<QtFileName>(file));

  RenderChild child;
  ASSERT_TRUE(child.render({names[0]->text(), 0, 160, kNoCap, Format::rgb32}).page);
  const pid_t drawing = child.processId();
  // The baseline is taken after a first render, while the child has one document open.
  const int held = openDescriptors(drawing);
  const int own = openDescriptors(getpid());
  int most = held;
  for (int round = 0; round < 10; ++round) {
    for (const auto& name : names) {
      for (int index = 0; index < 3; ++index) {
        // Results are not checked: the unreadable and missing files are expected to fail, and only
        // the descriptor counts matter.
        child.render({name->text(), index, 160, kNoCap, Format::rgb32});
        most = std::max(most, openDescriptors(drawing));
      }
    }
  }
  EXPECT_EQ(child.processId(), drawing) << "one child drew every page";
  EXPECT_LE(held, 6) << "its own four, the open document's and the PDF library's file of it";
  EXPECT_LE(most, held);
  // Every descriptor this process opened to send a file was closed again, failed requests
  // included.
  EXPECT_EQ(openDescriptors(getpid()), own);
}

// The opens of the file watched by `watch` (inotify) since it was last read.
int opensSince(int watch) {
  int opens = 0;
  // Aligned for the cast to inotify_event below.
  alignas(inotify_event) char events[4096];
  // The watch is non-blocking, so read returns -1 once the queue is empty, ending the loop; no
  // stale events count toward the next page.
  for (ssize_t got = 0; (got = read(watch, events, sizeof events)) > 0;) {
    for (char* at = events; at < events + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if ((event->mask & IN_OPEN) != 0) ++opens;
      // Events vary in length, a header followed by `len` bytes of name, so the cursor advances by
      // both.
      at += sizeof(inotify_event) + event->len;
    }
  }
  return opens;
}

// Every page of a document is drawn from the document the child opened for the
// first: a 20-page PDF is opened once by the child, however many descriptors of it
// this process sends.
TEST_F(RenderChildTest, TheChildOpensADocumentOnceForItsPagesInARow) {
  constexpr int kPages = 20;
  std::vector<testing::PdfPage> pages;
  for (int index = 0; index < kPages; ++index) pages.push_back({textContent({"Page " + QByteArray::number(index)})});
  const std::filesystem::path path = writeNamed("venti pagine \xe9.pdf", makePdf(pages));
  const QtFileName name(path);
  RenderChild child;
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Closes are watched too, and the events read after every page: the system
  // merges an event into an identical one queued just before it.
  ASSERT_GE(inotify_add_watch(watch, path.c_str(), IN_OPEN | IN_CLOSE), 0);
  int opens = 0;
  for (int index = 0; index < kPages; ++index) {
    ASSERT_TRUE(child.render({name.text(), index, 160, kNoCap, Format::rgb32}).page) << index;
    opens += opensSince(watch);
  }
  close(watch);
  // Twenty opens by this process, one per page sent, plus one by the child; a child that reopened
  // the file for each page would bring the total toward 40.
  EXPECT_LE(opens, kPages + 1) << "this process opens the file once a page, the child once in all";
}

// The page of 400,000 crossing strokes draws gigabytes; its child's limit ends
// it while this process stays small, and the next PDF is drawn by a new child.
TEST_F(RenderChildTest, AChildKilledByItsMemoryLimitLeavesTheCallerSmallAndTheNextPdfDrawn) {
  const QString strokes = write("strokes.pdf", testing::crossingStrokesPdf(400000));
  const QString plain = textPdf("plain.pdf");
  RenderChild::Limits limits;
  // Applies to the child only; 768 MB is far below what this page's drawing needs.
  limits.addressSpaceBytes = 768 * kMegabyte;
  RenderChild child(limits);
  pid_t drawing = 0;
  // The stop callback runs while the child draws, which is where its id can be read; returning
  // false never asks it to stop, so only the limit ends the drawing.
  const RenderChild::Result killed = child.render({strokes, 0, 1400, kNoCap, Format::rgb32}, [&] {
    drawing = child.processId();
    return false;
  });
  EXPECT_FALSE(killed.page);
  if (kSanitizerBuild) {
    // The sanitizer's RSS limit ends the child without a word.
    EXPECT_TRUE(killed.failure == RenderChild::Failure::outOfMemory ||
                killed.failure == RenderChild::Failure::crashed);
  } else {
    EXPECT_EQ(killed.failure, RenderChild::Failure::outOfMemory);
  }
  ASSERT_NE(drawing, 0);
  EXPECT_TRUE(processGone(drawing));
  // After the kill no child is running, so the next render must start one.
  EXPECT_EQ(child.processId(), 0);
  // VmHWM is this process's peak resident memory; staying under 600 MB shows the gigabytes were
  // held by the child.
  EXPECT_LT(ownStatusBytes("VmHWM"), 600 * kMegabyte) << "this process never held the drawing";

  const RenderChild::Result next = child.render({plain, 0, 1400, kNoCap, Format::rgb32});
  ASSERT_TRUE(next.page);
  // 612 x 1400 / 792 is about 1081.8, rounded to 1082, for the 1400-pixel long side.
  EXPECT_EQ(next.page->image.size(), QSize(1082, 1400));
  EXPECT_NE(child.processId(), drawing);
}

// A stop while the page is drawn kills the child at once; a drawing that passes
// its CPU or wall-clock time is killed too.
TEST_F(RenderChildTest, AStopOrTheTimeLimitKillsTheDrawingChild) {
  const QString strokes = write("strokes.pdf", testing::crossingStrokesPdf(400000));
  const QString lines = write("lines.pdf", testing::separateStrokesPdf(1, 400000));
  const QString plain = textPdf("plain.pdf");
  RenderChild::Limits cpu;
  cpu.cpuSecondsPerPage = 1;
  RenderChild::Limits wall;
  wall.wallTimePerPage = std::chrono::milliseconds(1000);
  const struct {
    const char* name;
    QString path;
    RenderChild::Limits limits;
    // One hour is never reached, so in the two time-limit cases the callback never asks to stop
    // and only the limit ends the drawing.
    std::chrono::milliseconds stopAfter;
    RenderChild::Failure failure;
  } cases[] = {
      {"stopped", strokes, {}, std::chrono::milliseconds(300), RenderChild::Failure::stopped},
      {"CPU time", lines, cpu, std::chrono::hours(1), RenderChild::Failure::timedOut},
      {"wall-clock time", lines, wall, std::chrono::hours(1), RenderChild::Failure::timedOut},
  };
  for (const auto& c : cases) {
    RenderChild child(c.limits);
    pid_t drawing = 0;
    const Clock::time_point began = Clock::now();
    const RenderChild::Result result = child.render({c.path, 0, 1400, kNoCap, Format::rgb32}, [&] {
      drawing = child.processId();
      // Each call also records the child's id while the drawing is under way.
      return Clock::now() - began > c.stopAfter;
    });
    const auto took = Clock::now() - began;
    EXPECT_FALSE(result.page) << c.name;
    EXPECT_EQ(result.failure, c.failure) << c.name;
    ASSERT_NE(drawing, 0) << c.name;
    // render() must have reaped the killed child before returning, or kill with signal 0 would
    // still find it.
    EXPECT_TRUE(processGone(drawing)) << c.name << ": the child is gone when render() returns";
    // The drawing alone would take minutes.
    EXPECT_LT(took, std::chrono::seconds(20)) << c.name;
    // Each case has its own RenderChild; after the kill its next render must start a new child and
    // draw.
    EXPECT_TRUE(child.render({plain, 0, 160, kNoCap, Format::rgb32}).page) << c.name;
  }
}

// The program started by hand: a command line, or anything on its socket, that is
// not what the program sends is refused. Every request brings its file as one
// descriptor of a regular file.
TEST_F(RenderChildTest, TheHelperRefusesACommandLineOrRequestThatIsNotOne) {
  ASSERT_TRUE(RenderHelper::path()) << "velquin-render is found in the build tree";
  const QByteArray pdf = QFile::encodeName(textPdf("plain.pdf"));
  const int file = open(pdf.constData(), O_RDONLY | O_CLOEXEC);
  int pipe[2];
  ASSERT_GE(file, 0);
  ASSERT_EQ(pipe2(pipe, O_CLOEXEC), 0);
  // The path is left empty since the file travels as a descriptor with the request.
  const QByteArray request = RenderProtocol::encodeRequest({{}, 0, 160, kNoCap, Format::rgb32});
  // Two numbers the helper accepts on its command line; the failing cases vary from them. Exit
  // code 2 marks a bad command line, 1 a bad request, 0 a clean end of input.
  const std::vector<std::string> fine{"1000000000", "30"};
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    QByteArray input;
    std::vector<int> descriptors;
    int exitCode;
    int drawn;
  } cases[] = {
      {"no arguments", {}, {}, {}, 2, 0},
      {"one argument", {"1000000000"}, {}, {}, 2, 0},
      {"a negative limit", {"-5", "30"}, {}, {}, 2, 0},
      {"a limit that is no number", {"1000000000", "thirty"}, {}, {}, 2, 0},
      {"no request", fine, {}, {}, 0, 0},
      {"a request of the wrong length", fine, QByteArray("\x10\x00\x00\x00not a request", 17), {file}, 1, 0},
      {"an endless request", fine, QByteArray("\xff\xff\xff\xff", 4), {file}, 1, 0},
      {"a request without its file", fine, request, {}, 1, 0},
      {"a request with two files", fine, request, {file, file}, 1, 0},
      {"a request with a pipe for its file", fine, request, {pipe[0]}, 1, 0},
      {"a request with its file", fine, request, {file}, 0, 1},
      {"a second request without one", fine, request + request, {file}, 1, 1},
  };
  for (const auto& c : cases) {
    const HelperRun run = runHelper(c.arguments, c.input, c.descriptors);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
    // The pixels go to the shared memory, not the socket, so each drawn page adds exactly one
    // reply header; two requests with one file draw once and then fail.
    ASSERT_EQ(run.replies.size(), c.drawn * static_cast<qsizetype>(RenderProtocol::kReplyHeaderBytes)) << c.name;
    if (c.drawn == 0) continue;
    char header[RenderProtocol::kReplyHeaderBytes];
    std::copy_n(run.replies.constData(), sizeof header, header);
    EXPECT_EQ(RenderProtocol::decodeReplyHeader(header).status, RenderProtocol::Status::drawn) << c.name;
  }
  // runHelper hands the helper its own copies, so the test's descriptors stay open for every case
  // until here.
  close(file);
  close(pipe[0]);
  close(pipe[1]);
}

}  // namespace
}  // namespace velquin

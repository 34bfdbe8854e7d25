// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>

#include <gtest/gtest.h>

#include <fstream>

#include "app/core/Banners.h"
#include "app/core/SettingsKeys.h"
#include "app/core/ShellTexts.h"
#include "app/notch/ErrorDescription.h"
#include "app/notch/PipelineClosures.h"
#include "app/scheduling/SystemScheduler.h"
#include "library/office/ZipError.h"
#include "library/redaction/FileError.h"
#include "support/ZoneWorld.h"
#include "tests/app/support/RecordingNotifier.h"
#include "tests/app/support/ReviewFixtures.h"
#include "tests/redaction/ScratchBase.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;
using Kind = NotchPhase::Kind;


// The closures over a real tray and settings file, on the real scheduler.
class Closures : public ::testing::Test {
 public:
  // This runs once for the suite, before any test builds the Qt-backed tray, clipboard writer or
  // event-loop waits.
  static void SetUpTestSuite() { test::ensureGuiApplication(); }

  // XDG_DATA_HOME is pointed at this test's scratch folder before the tray is built, because the
  // tray is given appFolderURL(). The link test shows that folder resolving under
  // base/data/Velquin.
  void SetUp() override {
    savedDataHome_ = qgetenv("XDG_DATA_HOME");
    // Wiping first stops files left by an earlier run of the same test name from leaking into this
    // one.
    fs::remove_all(base_);
    fs::create_directories(base_ / "data");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((base_ / "data").string()));
    // The order matters: AppSettings borrows the store, and the tray borrows the services declared
    // as fields above.
    store = std::make_unique<SettingsStore>(base_ / "settings.json");
    settings = std::make_unique<AppSettings>(*store);
    tray = std::make_unique<Tray>(
        TrayServices{scheduler, generator, clipboardWriter, revealer, appFolderURL()});
  }
  // The closures go first, then the pool is drained so no background job outlives them. Queued
  // callbacks are then flushed, and only after that is the environment restored.
  void TearDown() override {
    closures.reset();
    pool.waitForDone();
    QCoreApplication::sendPostedEvents();
    qputenv("XDG_DATA_HOME", savedDataHome_);
  }

  // Each test chooses a real or scripted engine. This must run after SetUp, since it borrows the
  // settings, store and tray built there.
  void make(PipelineEngine engine) {
    closures = std::make_unique<PipelineClosures>(
        PipelineServices{*settings, *store, *tray, notifier, pool}, std::move(engine));
  }

  // This redacts every finding of the document and spins the event loop until the answer arrives.
  // On timeout the EXPECT fails and an empty outcome is returned, so the caller's own assertions
  // fail instead of crashing.
  RedactionOutcome redactAndWait(const AnalyzedDocument& document) {
    std::optional<RedactionOutcome> outcome;
    closures->redact(document, document.allFindings(),
                     [&](RedactionOutcome answer) { outcome = answer; });
    EXPECT_TRUE(test::runEventsUntil([&] { return outcome.has_value(); }));
    return outcome.value_or(RedactionOutcome{});
  }

  fs::path base() const { return base_; }

  // These services are declared before the tray that borrows them, so they are destroyed after it.
  SystemScheduler scheduler;
  test::ScriptedThumbnailGenerator generator;
  RecordingClipboardWriter clipboardWriter;
  RecordingFileRevealer revealer;
  test::RecordingNotifier notifier;
  QThreadPool pool;
  std::unique_ptr<SettingsStore> store;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<Tray> tray;
  std::unique_ptr<PipelineClosures> closures;
  LogCapture logs;

 private:
  // Each test gets its own folder, named after the running test, under a scratch base that is not
  // transient.
  fs::path base_ = testing::nonTransientScratchBase("notch-closures") /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // This holds the caller's XDG_DATA_HOME, put back in TearDown.
  QByteArray savedDataHome_;
};

// This builds a one-page text document with a single email finding at the given path. With a
// scripted engine the file never has to exist.
AnalyzedDocument textDocument(const fs::path& path) {
  return testing::document(QString::fromStdString(path.string()), SupportedFileKind::text,
                           {testing::PageSpec{QStringLiteral("a@b.it"),
                                              {testing::finding(DetectionCategory::email,
                                                                QStringLiteral("a@b.it"))}}});
}

// One info record is logged per accepted file, in order. The record's text hides the name as
// "<private>", while fullText keeps only the file name, without its directory.
TEST_F(Closures, AcceptedFilesAreLoggedOneLineEachInOrder) {
  make(PipelineEngine::real());
  closures->logAccepted({"/a/one.txt", "/b/two.pdf", "/c/three.png"});
  ASSERT_EQ(logs.records().size(), 3u);
  QStringList names;
  for (const LogRecord& record : logs.records()) {
    EXPECT_EQ(record.level, LogLevel::info);
    EXPECT_EQ(record.text, QStringLiteral("Accepted <private>"));
    names << record.fullText;
  }
  EXPECT_EQ(names, (QStringList{"Accepted one.txt", "Accepted two.pdf", "Accepted three.png"}));
}

// The scripted engine reports 12 pages for twelve.pdf and 1 page otherwise, and large.png also
// reports three bands of its single page. The closures turn multi-page reports into 1-based "Page
// n of 12" and band reports into "Part n of 3". A lone one-page report produces no text at all.
TEST_F(Closures, PageAndBandProgressArriveBeforeTheResultAndNeverForOnePageReadWhole) {
  std::vector<int> counts;
  PipelineEngine engine;
  engine.analyze = [&](const fs::path& path, const DetectionOptions& options,
                       const DocumentAnalyzer::Progress& progress) {
    const int pages = path.filename() == "twelve.pdf" ? 12 : 1;
    for (int page = 0; page < pages; ++page) progress({page, pages});
    if (path.filename() == "large.png") {
      for (int band = 0; band < 3; ++band) progress({0, 1, band, 3});
    }
    // The options are set on settings after make() below. Seeing them here shows they are read at
    // analyze time, not when the closures are built.
    EXPECT_TRUE(options.detectNames);
    EXPECT_EQ(options.customTerms, std::vector<std::u16string>{u"Acme"});
    return textDocument(path);
  };
  make(engine);
  settings->setDetectNames(true);
  settings->setCustomTerms({QStringLiteral("Acme")});
  QStringList events;
  bool done = false;
  closures->analyze(
      "twelve.pdf", [&](const QString& text) { events << text; },
      [&](AnalysisResult result) {
        events << (result.document ? QStringLiteral("document") : QStringLiteral("error"));
        done = true;
      });
  // Progress and the result come back through the event loop, so the test waits rather than
  // checking at once.
  ASSERT_TRUE(test::runEventsUntil([&] { return done; }));
  QStringList expected;
  for (int page = 1; page <= 12; ++page) expected << QStringLiteral("Page %1 of 12").arg(page);
  expected << QStringLiteral("document");
  EXPECT_EQ(events, expected);

  events.clear();
  done = false;
  closures->analyze(
      "one.txt", [&](const QString& text) { events << text; },
      [&](AnalysisResult) { done = true; });
  ASSERT_TRUE(test::runEventsUntil([&] { return done; }));
  // one.txt reports only {0, 1}, a single page read whole, which yields no progress text.
  EXPECT_TRUE(events.isEmpty());

  done = false;
  closures->analyze(
      "large.png", [&](const QString& text) { events << text; },
      [&](AnalysisResult) { done = true; });
  ASSERT_TRUE(test::runEventsUntil([&] { return done; }));
  // The page report {0, 1} is dropped again, while the three band reports become 1-based parts.
  EXPECT_EQ(events, (QStringList{"Part 1 of 3", "Part 2 of 3", "Part 3 of 3"}));
}

// A throwing engine leaves no entry ID, and the note is redactionFailed of the same error's
// description. The tray stays empty, the welcome step stays unticked, and the last log record is
// an error.
TEST_F(Closures, AThrowingRedactionAnswersWithTheNoteAndTouchesNothing) {
  PipelineEngine engine = PipelineEngine::real();
  engine.redact = [](const AnalyzedDocument&, const std::vector<Finding>&,
                     const OutputDestination&, const fs::path&) -> RedactionResult {
    throw FileError::writeFailure(EACCES, "/x/copy_r.txt", "write");
  };
  make(engine);
  // This path lies in the Sample folder beside the app folder, the one a success would tick the
  // welcome step for. That is how the test shows a failure does not tick it.
  const fs::path sample = appFolderURL().parent_path() / "Sample" / "sample.png";
  const RedactionOutcome outcome = redactAndWait(textDocument(sample));
  EXPECT_FALSE(outcome.entryID);
  EXPECT_TRUE(outcome.note.startsWith(QStringLiteral("Couldn't save the redacted copy: ")));
  EXPECT_EQ(outcome.note,
            ShellTexts::redactionFailed(describe(std::make_exception_ptr(
                FileError::writeFailure(EACCES, "/x/copy_r.txt", "write")))));
  EXPECT_TRUE(tray->list().entries().empty());
  EXPECT_FALSE(store->contains(SettingsKeys::welcomeTriedSample));
  ASSERT_FALSE(logs.records().empty());
  EXPECT_EQ(logs.records().back().level, LogLevel::error);
}

TEST_F(Closures, ASuccessfulRedactionOfTheSampleAddsTheEntryAndTicksTheWelcomeStep) {
  const fs::path sampleFolder = appFolderURL().parent_path() / "Sample";
  fs::create_directories(sampleFolder);
  const fs::path sample = sampleFolder / "sample.txt";
  // The file holds the same address that textDocument lists as its one finding, so the real engine
  // has something to cover.
  std::ofstream(sample) << "write to a@b.it\n";
  make(PipelineEngine::real());
  const RedactionOutcome outcome = redactAndWait(textDocument(sample));
  ASSERT_TRUE(outcome.entryID);
  EXPECT_EQ(outcome.note, QStringLiteral("1 item redacted"));
  ASSERT_EQ(tray->list().entries().size(), 1u);
  EXPECT_EQ(tray->list().entries()[0].id, *outcome.entryID);
  EXPECT_TRUE(store->boolean(SettingsKeys::welcomeTriedSample));
  // The summary counts are logged under the "app" category.
  EXPECT_TRUE(logs.texts("app").contains(QStringLiteral("Redacted 1 item(s), 0 not located")));
}

// With "Redacted" a symbolic link, the first copy kept in the program's folder
// says why before its other notes; later copies do not repeat it.
TEST_F(Closures, TheLinkedFolderNoteComesFirstOnceARun) {
  // Redacted is made a symlink to a folder elsewhere. The assertion below shows appFolderURL then
  // resolves to a Redacted-local folder beside it instead.
  const fs::path elsewhere = base() / "elsewhere";
  const fs::path standard = base() / "data" / "Velquin" / "Redacted";
  fs::create_directories(elsewhere);
  fs::create_directories(standard.parent_path());
  fs::create_directory_symlink(elsewhere, standard);
  const fs::path folder = appFolderURL();
  ASSERT_EQ(folder, standard.parent_path() / "Redacted-local");
  PipelineEngine engine = PipelineEngine::real();
  // The scripted engine writes its copy into that folder and reports one item covered, two not
  // covered and savedInFallback.
  engine.redact = [folder](const AnalyzedDocument& document, const std::vector<Finding>&, const OutputDestination&,
                           const fs::path&) {
    RedactionResult result;
    result.outputURL = folder / (document.url.stem().string() + "_r.txt");
    fs::create_directories(folder);
    std::ofstream(result.outputURL) << "[EMAIL]\n";
    result.redactedCount = 1;
    result.notCoveredCount = 2;
    result.savedInFallback = true;
    return result;
  };
  make(engine);
  ASSERT_TRUE(redactAndWait(textDocument(base() / "first.txt")).entryID);
  ASSERT_TRUE(redactAndWait(textDocument(base() / "second.txt")).entryID);
  ASSERT_EQ(tray->list().entries().size(), 2u);
  // Index 1 is the first copy redacted, and only it carries the linked-folder line ahead of its
  // other details. Index 0, the later copy, has the same details without that line.
  EXPECT_EQ(tray->list().entries()[1].details,
            (std::vector<std::string>{"Velquin's folder is a link, so copies are kept in " + folder.string(),
                                      "saved in Velquin's folder", "2 not covered"}));
  EXPECT_EQ(tray->list().entries()[0].details,
            (std::vector<std::string>{"saved in Velquin's folder", "2 not covered"}));
}

// describe has a text of its own for password-protected PDFs. File errors use their own
// description. Zip corruption, any other exception and a null pointer all fall back to "Couldn't
// read the file".
TEST(ErrorDescription, ReasonsByKind) {
  struct Case {
    std::exception_ptr error;
    QString reason;
  };
  const FileError file = FileError::writeFailure(ENOSPC, "/x/y_r.txt", "write");
  for (const Case& c :
       {Case{std::make_exception_ptr(AnalysisError::passwordProtected()),
             QStringLiteral("This PDF is password-protected")},
        Case{std::make_exception_ptr(file), QString::fromStdString(file.description())},
        Case{std::make_exception_ptr(ZipError::corrupt("bad central directory")),
             QStringLiteral("Couldn't read the file")},
        Case{std::make_exception_ptr(std::runtime_error("x")), QStringLiteral("Couldn't read the file")},
        Case{nullptr, QStringLiteral("Couldn't read the file")}}) {
    EXPECT_EQ(describe(c.error), c.reason);
  }
}

// A zone with the real engine, tray, review model and closures on the real clock.
class RealPipeline : public Closures {
 public:
  // This builds a pill zone, with no notch height or sides, on the real engine. Its fake panel
  // records into journal, and each hook is wired to the closures so drop-to-tray runs end to end.
  void SetUp() override {
    Closures::SetUp();
    make(PipelineEngine::real());
    zone = std::make_unique<NotchPanelController>(
        NotchGeometry(ScreenRect{0, 0, 800, 600}, 0, std::nullopt, std::nullopt),
        [this](NotchModel&) { return std::make_unique<test::FakePanel>(journal); },
        ZoneServices{scheduler, pointer, beep, motion, clipboard, pile, *tray, pool});
    zone->onAccept = [this](const auto& files) { closures->logAccepted(files); };
    zone->analyze = [this](const fs::path& file, ProgressFn progress, auto done) {
      closures->analyze(file, std::move(progress), std::move(done));
    };
    zone->redact = [this](const AnalyzedDocument& document, const std::vector<Finding>& findings,
                          auto done) { closures->redact(document, findings, std::move(done)); };
    zone->onRedacted = [this](const auto& entries, const QString& title, const QStringList& failures) {
      closures->notifyRedacted(entries, title, failures);
    };
  }
  // The zone is destroyed before the base TearDown drops the closures and drains the pool it posts
  // work to.
  void TearDown() override {
    zone.reset();
    Closures::TearDown();
  }
  // This spins the event loop until the phase reaches the kind, returning false on timeout.
  bool reaches(Kind kind) {
    return test::runEventsUntil([&] { return zone->model().phase().kind() == kind; });
  }

  QStringList journal;
  test::FakePointer pointer;
  test::CountingBeep beep;
  SettableMotionPreference motion{true};
  MemoryClipboardPort clipboard;
  Pile pile;
  std::unique_ptr<NotchPanelController> zone;
};

TEST_F(RealPipeline, ATextFileGoesFromDropToReviewToACopyInTheTray) {
  const fs::path original = base() / "payment.txt";
  {
    std::ofstream out(original);
    // The file is padded with plain lines that hold no findings until the stream has written at
    // least 4096 bytes.
    out << "Please pay to IBAN IT60X0542811101000000123456 and write to mario.rossi@example.com.\n";
    while (out.tellp() < 4096) out << "Nothing to see on this line, only plain words.\n";
  }
  // This binary content has an extension the zone does not support, so the drop logs it as not
  // supported and the review lists it as left out.
  std::ofstream(base() / "notes.xyz", std::ios::binary) << std::string("\0\1\2\xff\xfe", 5);
  zone->drop({QUrl::fromLocalFile(QString::fromStdString(original.string())),
              QUrl::fromLocalFile(QString::fromStdString((base() / "notes.xyz").string()))});
  EXPECT_TRUE(logs.texts("notch").contains(QStringLiteral("Drop: 1 accepted, 1 not supported")));
  ASSERT_TRUE(reaches(Kind::review));
  auto review = zone->model().review();
  EXPECT_EQ(review->leftOut(), std::vector<QString>{QStringLiteral("notes.xyz (not supported yet)")});

  std::vector<std::vector<Finding>> all;
  for (const AnalyzedDocument& document : review->documents()) all.push_back(document.allFindings());
  // The text's two findings are the IBAN and the email address.
  ASSERT_EQ(all[0].size(), 2u);
  review->onRedact(all);
  ASSERT_TRUE(reaches(Kind::tray));
  // The real engine writes the copy next to the original, with an _r suffix before the extension.
  const fs::path copy = base() / "payment_r.txt";
  ASSERT_TRUE(fs::exists(copy));
  std::ifstream in(copy);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[IBAN]"), std::string::npos);
  EXPECT_EQ(text.find("mario.rossi"), std::string::npos);
  EXPECT_EQ(text.find("example.com"), std::string::npos);
  ASSERT_EQ(tray->list().entries().size(), 1u);
  ASSERT_EQ(notifier.posts.size(), 1u);
  // Banners::redacted rebuilds the banner from the posted entries and failures. Its title counts
  // the two items redacted.
  const std::optional<Banners::Banner> banner =
      Banners::redacted(notifier.posts[0].first, notifier.posts[0].second);
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->title, QStringLiteral("payment.txt: 2 items redacted"));
  EXPECT_EQ(banner->body, ShellTexts::oneCopyBannerBody(false, QStringLiteral("payment_r.txt")));
}

// The zone is collapsed right after redact starts. The copy already being written still reaches
// the tray, the zone stays idle, and no banner is posted.
TEST_F(RealPipeline, ACopyAlreadyBeingWrittenReachesTheTrayAfterTheZoneCollapsed) {
  const fs::path original = base() / "late.txt";
  std::ofstream(original) << "write to mario.rossi@example.com\n";
  zone->drop({QUrl::fromLocalFile(QString::fromStdString(original.string()))});
  ASSERT_TRUE(reaches(Kind::review));
  zone->model().review()->redact();
  zone->collapse();
  ASSERT_TRUE(test::runEventsUntil([&] { return !tray->list().entries().empty(); }));
  EXPECT_TRUE(fs::exists(base() / "late_r.txt"));
  EXPECT_EQ(zone->model().phase().kind(), Kind::idle);
  EXPECT_TRUE(notifier.posts.empty());
}

TEST_F(RealPipeline, ADocumentRewrittenAfterTheReviewOpenedFailsWithItsReason) {
  const fs::path original = base() / "letter.docx";
  fs::copy_file(fs::path(VELQUIN_FIXTURES) / "word" / "source.docx", original,
                fs::copy_options::overwrite_existing);
  zone->drop({QUrl::fromLocalFile(QString::fromStdString(original.string()))});
  ASSERT_TRUE(reaches(Kind::review));
  // Truncating the file to text that is not a zip package makes the later redaction fail while the
  // review is still open.
  std::ofstream(original, std::ios::trunc) << "no longer a zip package";
  auto review = zone->model().review();
  review->onRedact({review->documents()[0].allFindings()});
  ASSERT_TRUE(reaches(Kind::failed));
  EXPECT_EQ(zone->model().phase().note(),
            QStringLiteral("Couldn't save the redacted copy: Couldn't read the file"));
  EXPECT_TRUE(tray->list().entries().empty());
  // The banner says so too: no copy, the failure's note.
  ASSERT_EQ(notifier.posts.size(), 1u);
  // The single post carries no entries, and the failure note travels in the failures list instead.
  EXPECT_TRUE(notifier.posts[0].first.empty());
  EXPECT_EQ(notifier.failures[0],
            QStringList{QStringLiteral("Couldn't save the redacted copy: Couldn't read the file")});
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
// Redactor::stopAll() lasts for the whole process, so this test has a program of
// its own.
#include "library/redaction/Redactor.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <exception>
#include <map>
#include <memory>
#include <string>

#include "tests/redaction/E2EScratch.h"
#include "tests/redaction/LongOfficeDocuments.h"
#include "tests/redaction/StoppedRedaction.h"
#include "tests/support/E2ETestSupport.h"

namespace velquin {
namespace {

using testing::ScratchFolders;
using testing::TemporaryFolderOverride;

// Watches the temporary folder for work folders, and each work folder for anything
// made inside it, from the moment it appears.
class WorkFolderWatch {
 public:
  explicit WorkFolderWatch(const QString& tmp)
      : fd_(inotify_init1(IN_CLOEXEC)), tmp_(inotify_add_watch(fd_, tmp.toLocal8Bit().constData(), IN_CREATE)) {}
  ~WorkFolderWatch() { close(fd_); }
  WorkFolderWatch(const WorkFolderWatch&) = delete;
  WorkFolderWatch& operator=(const WorkFolderWatch&) = delete;

  bool ready() const { return fd_ >= 0 && tmp_ >= 0; }

  // Waits until `count` work folders are watched (at most a minute).
  void awaitWorkFolders(std::size_t count, const QString& tmp) {
    pollfd ready{fd_, POLLIN, 0};
    while (folders_.size() < count && poll(&ready, 1, 60000) == 1 && readEvents(tmp)) {
    }
  }

  std::size_t workFolders() const { return folders_.size(); }

  // The names made inside the work folders so far.
  std::vector<std::string> madeInside(const QString& tmp) {
    int pending = 0;
    while (ioctl(fd_, FIONREAD, &pending) == 0 && pending > 0 && readEvents(tmp)) {
    }
    return made_;
  }

 private:
  bool readEvents(const QString& tmp) {
    alignas(inotify_event) std::array<char, 4096> buffer{};
    const ssize_t length = read(fd_, buffer.data(), buffer.size());
    if (length <= 0) return false;
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      const std::string name = event->len > 0 ? event->name : "";
      if (event->wd == tmp_ && (event->mask & IN_ISDIR) != 0) {
        const QString folder = tmp + "/" + QString::fromStdString(name);
        folders_[inotify_add_watch(fd_, folder.toLocal8Bit().constData(), IN_CREATE | IN_MOVED_TO)] = name;
      } else if (event->wd != tmp_ && (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
        made_.push_back(folders_[event->wd] + "/" + name);
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    return true;
  }

  int fd_;
  int tmp_;
  std::map<int, std::string> folders_;
  std::vector<std::string> made_;
};

// A long workbook and a long docx, both with every e-mail address chosen, are
// redacted at once; stopAll() runs as soon as both work folders exist. Each ends with
// the stopped error before its copy is begun (nothing is ever made in a work folder),
// and neither a copy nor a work folder remains.
TEST(OfficeStop, WorkbookAndDocxStopBeforeTheirCopyIsWritten) {
  ScratchFolders folders;
  const TemporaryFolderOverride tmp(folders.tmp());
  const std::filesystem::path workbook = folders.original("customers.xlsx").toStdString();
  const std::filesystem::path docx = folders.original("letters.docx").toStdString();
  testing::writeCustomerWorkbook(workbook, 150000);
  testing::writeCustomerDocx(docx, 60000);
  const std::array<AnalyzedDocument, 2> documents{testing::analyzedCustomerWorkbook(workbook),
                                                 testing::analyzedCustomerDocx(docx)};
  ASSERT_EQ(documents[0].allFindings().size(), 150000u);
  ASSERT_EQ(documents[1].allFindings().size(), 60000u);

  WorkFolderWatch watch(folders.tmp());
  ASSERT_TRUE(watch.ready());
  std::vector<std::unique_ptr<testing::BackgroundRedaction>> redactions;
  for (const AnalyzedDocument& document : documents) {
    redactions.push_back(std::make_unique<testing::BackgroundRedaction>(document, document.allFindings(), folders));
  }
  watch.awaitWorkFolders(redactions.size(), folders.tmp());
  EXPECT_EQ(watch.workFolders(), redactions.size());
  Redactor::stopAll();
  std::vector<std::exception_ptr> failures;
  for (auto& redaction : redactions) failures.push_back(redaction->finish());
  for (std::size_t index = 0; index < redactions.size(); ++index) {
    SCOPED_TRACE(documents[index].url);
    testing::expectStoppedLeavingNothing(failures[index], folders);
  }
  EXPECT_EQ(watch.madeInside(folders.tmp()), std::vector<std::string>{});
}

}  // namespace
}  // namespace velquin

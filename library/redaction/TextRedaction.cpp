// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/TextRedaction.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "library/detection/DetectionCategory.h"
#include "library/documents/AnalysisError.h"
#include "library/redaction/FileError.h"

namespace velquin::Redactor {

// Each finding is sorted as a pointer, so the findings are not copied before merging.
std::vector<Span> spans(const std::vector<Finding>& findings) {
  std::vector<const Finding*> sorted;
  sorted.reserve(findings.size());
  for (const Finding& finding : findings) sorted.push_back(&finding);
  std::stable_sort(sorted.begin(), sorted.end(), [](const Finding* a, const Finding* b) {
    return a->detection.utf16Range.lowerBound < b->detection.utf16Range.lowerBound;
  });

  std::vector<Span> result;
  for (const Finding* finding : sorted) {
    const Utf16Range& range = finding->detection.utf16Range;
    // Findings [5,10) and then [8,15) give one span [5,15) with the first finding's placeholder. A
    // following [15,20) starts at 15, which is not below 15, so it opens a new span.
    if (!result.empty() && range.lowerBound < result.back().range.upperBound) {
      result.back().range.upperBound = std::max(result.back().range.upperBound, range.upperBound);
      continue;
    }
    const std::string_view text = placeholder(finding->category());
    result.push_back(Span{range, QString::fromUtf8(text.data(), qsizetype(text.size()))});
  }
  return result;
}

QString applySpans(const QString& text, const std::vector<Span>& spans, const StopCheck& stop) {
  throwIfStopped(stop);
  // The first pass only checks the spans and sizes the result, so a bad span throws before
  // anything is built. Because end starts at 0, a negative start is rejected as well.
  std::int64_t end = 0;
  qsizetype length = text.size();
  for (const Span& span : spans) {
    if (span.range.lowerBound < end || span.range.upperBound < span.range.lowerBound ||
        span.range.upperBound > text.size()) {
      throw AnalysisError::unreadable();
    }
    end = span.range.upperBound;
    // A 20-unit text with the span [5,15) and a 6-unit placeholder gives 20 + 6 - 10 = 16, so the
    // result is allocated once.
    length += span.placeholder.size() - qsizetype(span.range.length());
  }
  QString result;
  result.reserve(length);
  StopCounter stops(stop);
  qsizetype copied = 0;
  for (const Span& span : spans) {
    stops.step();
    // The first pass proved copied <= lowerBound <= text.size(), so this slice is never negative
    // and never runs past the text.
    result.append(QStringView(text).sliced(copied, qsizetype(span.range.lowerBound) - copied));
    result.append(span.placeholder);
    copied = qsizetype(span.range.upperBound);
  }
  // This copies the tail after the last span, or the whole text when there are no spans.
  result.append(QStringView(text).sliced(copied));
  return result;
}

void writeAtomically(const std::filesystem::path& target, const QByteArray& bytes) {
  // Named and opened by the path's bytes, so a name that is not valid UTF-8 is kept.
  std::filesystem::path partial = target;
  partial += ".partial";
  // O_EXCL makes the open fail if any entry, even a leftover ".partial", already has the name.
  // O_NOFOLLOW refuses a symbolic link there.
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) throw FileError::writeFailure(errno, target, "Couldn't create the copy at");
  const char* next = bytes.constData();
  qsizetype left = bytes.size();
  int error = 0;
  while (left > 0 && error == 0) {
    const ssize_t written = ::write(fd, next, static_cast<std::size_t>(left));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of zero bytes counts as EIO, so the loop cannot spin without making progress.
      error = written < 0 ? errno : EIO;
      break;
    }
    next += written;
    left -= written;
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  // The descriptor is closed even after an earlier error, but only the first error is kept and
  // reported.
  if (::close(fd) != 0 && error == 0) error = errno;
  // The target changes only here, in one rename, after the bytes are synced.
  if (error == 0 && ::rename(partial.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(partial.c_str());
    throw FileError::writeFailure(error, target, "Couldn't write the copy to");
  }
}

std::int64_t redactText(const AnalyzedDocument& document, const std::vector<Finding>& findings,
                        const std::filesystem::path& target, const StopCheck& stop) {
  // Only the first page's text is redacted.
  const QString text = document.pages.empty() ? QString() : document.pages.front().text;
  const QByteArray redacted = applySpans(text, spans(findings), stop).toUtf8();
  throwIfStopped(stop);
  writeAtomically(target, redacted);
  // Overlapping findings merge into one span but still count one each here.
  return static_cast<std::int64_t>(findings.size());
}

}  // namespace velquin::Redactor

// SPDX-License-Identifier: GPL-3.0-or-later
// phone-precision [--root DIR] [--compare EARLIER]: runs the detection engine over
// every "changelog.Debian.gz", "README*" and "NEWS*" file under DIR (default
// /usr/share/doc; gzip files are read unpacked, files over 64 MiB are skipped) and
// prints one line per phone detection, in path order:
//   CLASS <tab> PATH:LINE:COLUMN <tab> VALUE <tab> LINE TEXT
// then "# "-prefixed counts per class. CLASS names the look-alikes that are not
// phone numbers, judged from the text around the value alone: "time-offset" (the
// seconds of a time and its UTC offset), "version" (a dotted or "~" version in
// brackets, after a relation such as ">=" or not), "zip-code" (a ZIP+4 code after a state code); anything else is "other".
// With --compare, EARLIER is an earlier output of this program: the detections
// it has and this run lacks are printed as "lost <tab> ..." lines, the new ones as
// "new <tab> ...", with their counts per class. Tabs and line breaks inside the
// printed texts become spaces. Exits 2 when DIR or EARLIER cannot be read.
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "library/detection/DetectionEngine.h"
#include "tests/detection/support/UnpackedFile.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLargestFile = 64u << 20;
constexpr std::size_t kContext = 40;
constexpr const char* kClasses[] = {"time-offset", "version", "zip-code", "other"};

bool isDocumentationText(const fs::path& path) {
  const std::string name = path.filename().string();
  return name == "changelog.Debian.gz" || name.starts_with("README") || name.starts_with("NEWS");
}

std::vector<fs::path> documentationTexts(const fs::path& root, std::error_code& error) {
  std::vector<fs::path> found;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    std::error_code ignored;
    if (isDocumentationText(it->path()) && it->is_regular_file(ignored)) found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::u16string utf16(const std::string& utf8) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
  return {text.getBuffer(), static_cast<std::size_t>(text.length())};
}

// UTF-8 on one printed line: tabs and line breaks become spaces.
std::string printable(std::u16string_view text) {
  std::string utf8;
  icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(utf8);
  std::replace_if(utf8.begin(), utf8.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return utf8;
}

const char* classOf(const std::string& before, const std::string& value, const std::string& after) {
  static const std::regex seconds(R"(\d{1,2}:\d{2}:$)");
  static const std::regex offset(R"(\d{2}\s+[+-]\d{4})");
  static const std::regex versionStart(R"(\((?:(?:<<|<=|=|>=|>>) +)?[0-9A-Za-z.+~:-]*$)");
  static const std::regex versionPart(R"(\(?[0-9A-Za-z.+~:-]+)");
  static const std::regex versionEnd(R"([0-9A-Za-z.+~:-]*\).*)");
  static const std::regex dotted(R"(\d[.~][0-9A-Za-z])");
  static const std::regex stateCode(R"([A-Z]{2}\s+$)");
  static const std::regex zipCode(R"(\d{5}-\d{4})");
  if (std::regex_match(value, offset) && std::regex_search(before, seconds)) return kClasses[0];
  if (std::regex_match(value, versionPart) && (value.starts_with('(') || std::regex_search(before, versionStart)) &&
      std::regex_match(after, versionEnd) && std::regex_search(before + value + after, dotted)) {
    return kClasses[1];
  }
  if (std::regex_match(value, zipCode) && std::regex_search(before, stateCode)) return kClasses[2];
  return kClasses[3];
}

struct Row {
  std::string kind;
  std::string where;
  std::string value;
  std::string line;

  std::string key() const { return where + '\t' + value; }
  std::string text() const { return kind + '\t' + where + '\t' + value + '\t' + line; }
};

void addPhoneRows(const fs::path& path, const std::u16string& text, std::vector<Row>& rows) {
  std::vector<std::size_t> lineStarts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n') lineStarts.push_back(i + 1);
  }
  for (const velquin::Detection& detection : velquin::DetectionEngine().detect(text)) {
    if (detection.category != velquin::DetectionCategory::phone) continue;
    const auto lower = static_cast<std::size_t>(detection.utf16Range.lowerBound);
    const auto upper = static_cast<std::size_t>(detection.utf16Range.upperBound);
    const std::size_t line = static_cast<std::size_t>(
        std::upper_bound(lineStarts.begin(), lineStarts.end(), lower) - lineStarts.begin());
    const std::size_t start = lineStarts[line - 1];
    const std::size_t end = std::min(text.find(u'\n', start), text.size());
    const std::u16string_view view(text);
    const std::string value = printable(detection.value);
    // The classes look at a few characters around the value.
    const std::size_t beforeStart = std::max(start, lower - std::min<std::size_t>(lower, kContext));
    const std::size_t afterEnd = std::max(upper, std::min(end, upper + kContext));
    rows.push_back({classOf(printable(view.substr(beforeStart, lower - beforeStart)), value,
                            printable(view.substr(upper, afterEnd - upper))),
                    path.string() + ':' + std::to_string(line) + ':' + std::to_string(lower - start + 1), value,
                    printable(view.substr(start, end - start))});
  }
}

void printCounts(const char* prefix, const std::vector<Row>& rows) {
  std::map<std::string, std::size_t> counts;
  for (const Row& row : rows) ++counts[row.kind];
  std::printf("# %sphone detections: %zu\n", prefix, rows.size());
  for (const char* kind : kClasses) std::printf("# %s%s: %zu\n", prefix, kind, counts[kind]);
}

// The rows of an earlier output (its "# " lines and difference lines skipped).
std::optional<std::vector<Row>> readEarlier(const fs::path& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  std::vector<Row> rows;
  std::string line;
  while (std::getline(file, line)) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t tab; fields.size() < 3 && (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) {
      fields.push_back(line.substr(from, tab - from));
    }
    if (fields.size() < 3 || fields[0] == "lost" || fields[0] == "new") continue;
    rows.push_back({fields[0], fields[1], fields[2], line.substr(from)});
  }
  return rows;
}

void printDifference(const std::vector<Row>& earlier, const std::vector<Row>& now) {
  const auto keys = [](const std::vector<Row>& rows) {
    std::multiset<std::string> set;
    for (const Row& row : rows) set.insert(row.key());
    return set;
  };
  const auto onlyIn = [](const std::vector<Row>& rows, std::multiset<std::string> others) {
    std::vector<Row> missing;
    for (const Row& row : rows) {
      const auto found = others.find(row.key());
      if (found == others.end()) {
        missing.push_back(row);
      } else {
        others.erase(found);
      }
    }
    return missing;
  };
  const std::vector<Row> lost = onlyIn(earlier, keys(now));
  const std::vector<Row> added = onlyIn(now, keys(earlier));
  for (const Row& row : lost) std::printf("lost\t%s\n", row.text().c_str());
  for (const Row& row : added) std::printf("new\t%s\n", row.text().c_str());
  printCounts("lost ", lost);
  printCounts("new ", added);
}

}  // namespace

int main(int argc, char** argv) {
  fs::path root = "/usr/share/doc";
  std::optional<fs::path> earlierPath;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--root") {
      root = argv[i + 1];
    } else if (option == "--compare") {
      earlierPath = argv[i + 1];
    }
  }
  std::optional<std::vector<Row>> earlier;
  if (earlierPath) {
    earlier = readEarlier(*earlierPath);
    if (!earlier) {
      std::fprintf(stderr, "phone-precision: cannot read %s\n", earlierPath->c_str());
      return 2;
    }
  }
  std::error_code error;
  const std::vector<fs::path> paths = documentationTexts(root, error);
  if (error) {
    std::fprintf(stderr, "phone-precision: cannot list %s: %s\n", root.c_str(), error.message().c_str());
    return 2;
  }
  std::vector<Row> rows;
  std::size_t bytes = 0;
  for (const fs::path& path : paths) {
    const std::optional<std::string> contents = velquin::testing::readUnpacked(path, kLargestFile);
    if (!contents) {
      std::fprintf(stderr, "phone-precision: skipped %s (unreadable or over 64 MiB)\n", path.c_str());
      continue;
    }
    bytes += contents->size();
    addPhoneRows(path, utf16(*contents), rows);
  }
  for (const Row& row : rows) std::printf("%s\n", row.text().c_str());
  std::printf("# files: %zu, bytes: %zu\n", paths.size(), bytes);
  printCounts("", rows);
  if (earlier) printDifference(*earlier, rows);
  return 0;
}

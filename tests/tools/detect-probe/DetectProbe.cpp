// SPDX-License-Identifier: GPL-3.0-or-later
// detect-probe [--names] [--term T]... [FILE|-]: reads a UTF-8 text (invalid
// bytes become U+FFFD) from FILE or standard input, runs the detection engine
// (with people's names when --names is given, and with the custom terms T,
// cleaned as the settings clean them) and prints one JSON line per detection, in
// engine order:
//   {"category":"iban","lo":0,"hi":27,"value":"IT60..."}
// Exits 2 with "detect-probe: cannot read FILE: REASON" when FILE cannot be read.
#include <unicode/ustring.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "library/detection/CustomTermList.h"
#include "library/detection/DetectionEngine.h"

namespace {

// The buffer holds bytes.size() + 1 UTF-16 units, which is enough because no UTF-8 byte yields
// more than one unit. For example, a four-byte sequence gives two units, and each invalid byte
// becomes one U+FFFD. On failure the text is empty, so the probe prints no detections.
std::u16string decodeUtf8(const std::string& bytes) {
  std::u16string text(bytes.size() + 1, u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(text.data(), static_cast<int32_t>(text.size()), &length, bytes.data(),
                       static_cast<int32_t>(bytes.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return {};
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// Writes the UTF-16 value as a quoted JSON string in UTF-8. Surrogate pairs are joined into one
// code point before encoding.
void appendJsonString(std::string& out, std::u16string_view value) {
  out.push_back('"');
  for (std::size_t i = 0; i < value.size(); ++i) {
    char32_t c = value[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < value.size() && value[i + 1] >= 0xDC00 &&
        value[i + 1] <= 0xDFFF) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is then written
      // as four UTF-8 bytes.
      c = 0x10000 + ((c - 0xD800) << 10) + (value[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
      continue;
    }
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  out.push_back('"');
}

int cannotRead(const std::string& path) {
  // errno is saved first because fprintf may change it before strerror reads it.
  const int error = errno;
  std::fprintf(stderr, "detect-probe: cannot read %s: %s\n", path.c_str(), std::strerror(error));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = "-";
  velquin::DetectionOptions options;
  // Any argument that is not an option becomes the path, and the last one wins. A "--term" with no
  // value after it is also taken as the path.
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--names") {
      options.detectNames = true;
    } else if (argument == "--term" && i + 1 < argc) {
      options.customTerms.push_back(decodeUtf8(argv[++i]));
    } else {
      path = argument;
    }
  }
  // The terms are cleaned once, after all of them are collected, so the engine sees the same list
  // the settings would produce.
  options.customTerms = velquin::CustomTermList::cleaned(options.customTerms);
  std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) return cannotRead(path);
  std::string bytes;
  char buffer[65536];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, count);
  const bool failed = std::ferror(file) != 0;
  // Standard input is left open; only a file this program opened is closed.
  if (file != stdin) std::fclose(file);
  if (failed) return cannotRead(path);

  const std::u16string text = decodeUtf8(bytes);
  const std::vector<velquin::Detection> detections = velquin::DetectionEngine(options).detect(text);
  std::string out;
  for (const velquin::Detection& detection : detections) {
    out += "{\"category\":\"";
    out += velquin::rawValue(detection.category);
    // lo and hi are offsets in UTF-16 units into the decoded text, not byte offsets in the input.
    out += "\",\"lo\":" + std::to_string(detection.utf16Range.lowerBound);
    out += ",\"hi\":" + std::to_string(detection.utf16Range.upperBound);
    out += ",\"value\":";
    appendJsonString(out, detection.value);
    out += "}\n";
  }
  std::cout << out;
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the ZIP tests: a private temporary folder, running the archive tools,
// whole-file I/O and a builder for hand-made archive records.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ under AddressSanitizer, while Clang reports it through
// __has_feature. That check sits in a nested #if so that a preprocessor without __has_feature
// never evaluates the call.
#define VELQUIN_ZIPTEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELQUIN_ZIPTEST_SANITIZED 1
#endif
#endif

namespace velquin::ziptest {

using Bytes = std::vector<std::uint8_t>;

// Creates a uniquely named folder under the system temporary directory when constructed, and
// deletes it with all its contents when destroyed. Copying is deleted so that exactly one object
// owns and removes each folder.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a mutable
    // std::string handed over through data(). The constructor throws on failure, so no object
    // exists without its folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "zip-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
  }
  ~TempFolder() {
    // remove_all with an error_code reports failure instead of throwing, so a folder that cannot
    // be removed never turns into an exception leaving the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Joins a name onto the folder path, so folder / "out.zip" names a file inside the folder.
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Quotes text as one literal word for a POSIX shell. Each embedded quote becomes '\'' (close the
// quote, escaped quote, reopen), so it's becomes 'it'\''s'.
inline std::string quoted(const std::string& text) {
  std::string result = "'";
  for (char c : text) {
    if (c == '\'') {
      result += "'\\''";
    } else {
      result += c;
    }
  }
  return result + "'";
}

// Runs a shell command; its exit status.
inline int run(const std::string& command) {
  // Standard output and errors go to /dev/null to keep tool chatter out of the test log. A command
  // ended by a signal yields -1 instead of an exit code.
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline Bytes readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file into memory; a file that cannot be opened gives an empty result.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Runs a Python program (given as its source) with `arguments`; its exit status.
inline int runPython(const TempFolder& folder, const std::string& source,
                     const std::string& arguments) {
  const std::filesystem::path script = folder / "script.py";
  writeBytes(script, bytesOf(source));
  // The arguments are appended unquoted, so callers quote any paths themselves. Every call
  // overwrites the same script.py in the folder.
  return run("python3 " + quoted(script.string()) + " " + arguments);
}

// Writes little-endian, low byte first. Bits above the low 16 are dropped, so a length of 65,536
// would be written as 0.
inline void put16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Writes the low half, then the high half, giving four little-endian bytes; for example,
// 0x04034B50 becomes 50 4B 03 04.
inline void put32(Bytes& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// There is no bounds check, so at + 3 must lie inside in; get16 likewise needs at + 1.
inline std::uint32_t get32(const Bytes& in, std::size_t at) {
  return static_cast<std::uint32_t>(in[at]) | (static_cast<std::uint32_t>(in[at + 1]) << 8) |
         (static_cast<std::uint32_t>(in[at + 2]) << 16) |
         (static_cast<std::uint32_t>(in[at + 3]) << 24);
}

inline std::uint16_t get16(const Bytes& in, std::size_t at) {
  return static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8));
}

// Holds the fields of one central directory header. Name, extra and comment follow the fixed part
// as raw bytes, and their length fields come from their sizes.
struct CentralRecord {
  std::string name;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint32_t compressedSize = 0;
  std::uint32_t uncompressedSize = 0;
  std::uint32_t localHeaderOffset = 0;
  std::string extra;
  std::string comment;
};

// A local header with the given name and extra field, followed by `data`.
inline void appendLocal(Bytes& out, const std::string& name, const std::string& extra,
                        std::uint16_t method, const Bytes& data) {
  // Local header fields in ZIP order: signature, version needed 20, flags 0, method, time 0, date
  // 0x21, CRC 0, compressed size equal to data.size(), uncompressed size 0, then the name and
  // extra lengths.
  put32(out, 0x04034B50);
  put16(out, 20);
  put16(out, 0);
  put16(out, method);
  put16(out, 0);
  put16(out, 0x21);
  put32(out, 0);
  put32(out, static_cast<std::uint32_t>(data.size()));
  put32(out, 0);
  put16(out, static_cast<std::uint32_t>(name.size()));
  put16(out, static_cast<std::uint32_t>(extra.size()));
  out.insert(out.end(), name.begin(), name.end());
  out.insert(out.end(), extra.begin(), extra.end());
  out.insert(out.end(), data.begin(), data.end());
}

inline void appendCentral(Bytes& out, const CentralRecord& record) {
  // Central header order: signature, version made by and version needed (both 20), flags, method,
  // time, date, CRC, both sizes, the name, extra and comment lengths, start disk 0, internal and
  // external attributes 0, and the local header offset.
  put32(out, 0x02014B50);
  put16(out, 20);
  put16(out, 20);
  put16(out, 0);
  put16(out, record.method);
  put16(out, 0);
  put16(out, 0x21);
  put32(out, record.crc);
  put32(out, record.compressedSize);
  put32(out, record.uncompressedSize);
  put16(out, static_cast<std::uint32_t>(record.name.size()));
  put16(out, static_cast<std::uint32_t>(record.extra.size()));
  put16(out, static_cast<std::uint32_t>(record.comment.size()));
  put16(out, 0);
  put16(out, 0);
  put32(out, 0);
  put32(out, record.localHeaderOffset);
  out.insert(out.end(), record.name.begin(), record.name.end());
  out.insert(out.end(), record.extra.begin(), record.extra.end());
  out.insert(out.end(), record.comment.begin(), record.comment.end());
}

inline void appendEnd(Bytes& out, std::uint16_t count, std::uint32_t directorySize,
                      std::uint32_t directoryOffset, std::uint16_t commentLength = 0) {
  // End record: signature, this disk and the directory's disk (both 0), the entry count written
  // twice (this disk and total), directory size and offset, and comment length. Only the length is
  // written, so any comment bytes must be appended by the caller.
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  put16(out, count);
  put16(out, count);
  put32(out, directorySize);
  put32(out, directoryOffset);
  put16(out, commentLength);
}

// Runs `body` in a forked child whose address space is limited to `addressLimit`
// bytes (left unlimited under the sanitizers, which reserve large shadow regions).
// The child's exit status, or -1 when it did not exit normally.
inline int runInLimitedChild(std::uint64_t addressLimit, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
#if !defined(VELQUIN_ZIPTEST_SANITIZED)
    // Setting both the soft and hard RLIMIT_AS makes allocations past the limit fail in the child
    // alone; the parent's limits are untouched.
    const rlimit limit{addressLimit, addressLimit};
    ::setrlimit(RLIMIT_AS, &limit);
#else
    (void)addressLimit;
#endif
    // An exception leaving body is turned into code 98 so that it still reaches the parent as an
    // exit status. _exit then ends the child without running exit handlers or static destructors
    // copied from the test process.
    int code = 99;
    try {
      code = body();
    } catch (...) {
      code = 98;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal, for example an abort after a failed allocation, is reported as -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace velquin::ziptest

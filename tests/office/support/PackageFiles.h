// SPDX-License-Identifier: GPL-3.0-or-later
// Test helpers that write small ZIP packages with the project's own ZipWriter and
// read files back, in a temporary folder removed with the fixture object.
#pragma once

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "library/office/ZipWriter.h"

namespace velquin::testing_support {

using NamedParts = std::vector<std::pair<std::string, std::string>>;

inline std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class ScratchFolder {
 public:
  std::filesystem::path path(const std::string& name) const {
    return std::filesystem::path(dir_.path().toStdString()) / name;
  }

  // Writes the parts, in order, as a ZIP archive named `name`.
  std::filesystem::path zip(const std::string& name, const NamedParts& parts) const {
    ZipWriter writer;
    for (const auto& [entry, data] : parts) writer.add(entry, bytesOf(data));
    const auto archive = writer.archiveData();
    const auto file = path(name);
    writeFile(file, std::string(archive.begin(), archive.end()));
    return file;
  }

 private:
  QTemporaryDir dir_;
};

}  // namespace velquin::testing_support

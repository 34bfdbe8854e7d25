// SPDX-License-Identifier: GPL-3.0-or-later
// ZipWriter over arbitrary entries (names with any bytes, contents from empty to
// highly compressible), read back by ZipArchive.
//
// Contract: the archive reads back to exactly the entries written, in order (names
// that are well-formed UTF-8 unchanged); every
// entry is stored or deflated, deflated only when that is smaller and never at 64
// bytes or fewer; the CRC and both sizes in the directory are those of the data;
// writing the same entries twice gives the same bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "library/office/ZipArchive.h"
#include "library/office/ZipWriter.h"

using velquin::ZipArchive;
using velquin::ZipWriter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  ZipWriter writer;
  const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 12);
  for (std::size_t i = 0; i < count && input.remaining_bytes() > 0; ++i) {
    std::string name = input.ConsumeRandomLengthString(64);
    std::vector<std::uint8_t> content = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 4096));
    // A run of one byte makes the entry worth deflating.
    const std::size_t run = input.ConsumeIntegralInRange<std::size_t>(0, 2048);
    content.insert(content.end(), run, input.ConsumeIntegral<std::uint8_t>());
    writer.add(std::move(name), std::move(content));
  }

  const std::vector<std::uint8_t> archiveBytes = writer.archiveData();
  VELQUIN_FUZZ_CHECK(writer.archiveData() == archiveBytes, "the same entries gave other bytes");
  const ZipArchive archive(archiveBytes);
  VELQUIN_FUZZ_CHECK(archive.entries().size() == writer.entries.size(), "entry count changed");
  for (std::size_t i = 0; i < writer.entries.size(); ++i) {
    const ZipWriter::Entry& written = writer.entries[i];
    const ZipArchive::Entry& entry = archive.entries()[i];
    const auto length = static_cast<std::int64_t>(written.data.size());
    const QByteArray name = QByteArray::fromStdString(written.name);
    if (QString::fromUtf8(name).toUtf8() == name) {
      VELQUIN_FUZZ_CHECK(entry.name == written.name, "name changed");
    }
    VELQUIN_FUZZ_CHECK(entry.uncompressedSize == length, "uncompressed size differs");
    VELQUIN_FUZZ_CHECK(entry.crc32 == ZipWriter::crc32(written.data), "CRC differs");
    VELQUIN_FUZZ_CHECK(entry.method == 0 || entry.method == 8, "unknown method written");
    if (entry.method == 8) {
      VELQUIN_FUZZ_CHECK(length > 64 && entry.compressedSize < length, "deflated without gain");
    } else {
      VELQUIN_FUZZ_CHECK(entry.compressedSize == length, "stored entry has another compressed size");
    }
    VELQUIN_FUZZ_CHECK(archive.entryData(entry) == written.data, "entry bytes changed");
  }
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// ZipArchive over arbitrary bytes: the parse, every entry read, the name look-up,
// and the ZipWriter round trip of everything that was read.
//
// Contract: only ZipError escapes; parse() agrees with the constructor; every entry
// read has exactly its declared size (a deflated entry its uncompressed size, a
// stored entry its stored size, the other size of a stored entry not being read); entryNamed() gives the first
// entry of that name; the entries read, written again by ZipWriter, read back with
// the same names and bytes in the same order.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "library/office/ZipArchive.h"
#include "library/office/ZipError.h"
#include "library/office/ZipWriter.h"

using velquin::ZipArchive;

namespace {

void checkRoundTrip(const velquin::ZipWriter& writer) {
  const std::vector<std::uint8_t> written = writer.archiveData();
  const ZipArchive reread(written);
  VELQUIN_FUZZ_CHECK(reread.entries().size() == writer.entries.size(), "written archive has another entry count");
  for (std::size_t i = 0; i < writer.entries.size(); ++i) {
    const ZipArchive::Entry& entry = reread.entries()[i];
    VELQUIN_FUZZ_CHECK(entry.name == writer.entries[i].name, "written entry has another name");
    VELQUIN_FUZZ_CHECK(reread.entryData(entry) == writer.entries[i].data, "written entry has other bytes");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  std::optional<ZipArchive> archive;
  try {
    archive.emplace(bytes);
  } catch (const velquin::ZipError&) {
    bool parsed = true;
    try {
      ZipArchive::parse(bytes);
    } catch (const velquin::ZipError&) {
      parsed = false;
    }
    VELQUIN_FUZZ_CHECK(!parsed, "parse() accepts what the constructor refused");
    return 0;
  }
  VELQUIN_FUZZ_CHECK(ZipArchive::parse(bytes) == archive->entries(), "parse() and the constructor disagree");

  velquin::ZipWriter writer;
  for (const ZipArchive::Entry& entry : archive->entries()) {
    const std::optional<ZipArchive::Entry> named = archive->entryNamed(entry.name);
    VELQUIN_FUZZ_CHECK(named.has_value(), "entry not found by its name");
    for (const ZipArchive::Entry& earlier : archive->entries()) {
      if (earlier.name == entry.name) {
        VELQUIN_FUZZ_CHECK(*named == earlier, "entryNamed() does not give the first entry of the name");
        break;
      }
    }
    try {
      std::vector<std::uint8_t> content = archive->entryData(entry);
      const std::int64_t declared = entry.method == 0 ? entry.compressedSize : entry.uncompressedSize;
      VELQUIN_FUZZ_CHECK(static_cast<std::int64_t>(content.size()) == declared, "entry bytes differ from the declared size");
      writer.add(entry.name, std::move(content));
    } catch (const velquin::ZipError&) {
    }
  }
  checkRoundTrip(writer);
  return 0;
}

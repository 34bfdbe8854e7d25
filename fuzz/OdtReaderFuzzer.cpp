// SPDX-License-Identifier: GPL-3.0-or-later
// readOdt over arbitrary bytes taken as an OpenDocument text package (a ZIP archive),
// and the docx copy of what it read; the contract is fuzzPackageReader's.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/PackageReaderTarget.h"
#include "library/office/OdtReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velquin::fuzz::fuzzPackageReader<velquin::OdtError>(data, size, velquin::readOdt);
}

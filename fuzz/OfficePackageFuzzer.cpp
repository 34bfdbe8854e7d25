// SPDX-License-Identifier: GPL-3.0-or-later
// OfficePackage::load over arbitrary bytes, then every operation on what loaded:
// relationships of each part and their targets, validate(), removeParts() and
// serialize().
//
// Contract: load throws only ZipError, or AnalysisError::tooLarge past the size
// budget (the file itself is always readable);
// relationships(), validate() and removeParts() never throw; the package invariant
// (every stored part is listed, every listed name has bytes) holds after load and
// after removeParts(), which removes exactly the names given; serialize() loads back
// to the same names in the same order with the same bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ScratchFile.h"
#include "library/documents/AnalysisError.h"
#include "library/office/OfficePackage.h"
#include "library/office/ZipError.h"

using velquin::OfficePackage;

namespace {

void checkInvariant(const OfficePackage& package) {
  for (const auto& [name, bytes] : package.parts) {
    bool listed = false;
    for (const std::string& entry : package.order) listed = listed || velquin::samePartName(entry, name);
    VELQUIN_FUZZ_CHECK(listed, "stored part missing from the order");
  }
  for (const std::string& name : package.order) {
    VELQUIN_FUZZ_CHECK(package.part(name) != nullptr, "listed part without bytes");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<OfficePackage> package;
  try {
    package = OfficePackage::load(velquin::fuzz::writeScratchFile("package.zip", data, size));
  } catch (const velquin::ZipError&) {
    return 0;
  } catch (const velquin::AnalysisError& error) {
    VELQUIN_FUZZ_CHECK(error.errorCase() == velquin::AnalysisError::Case::tooLarge, "load failed with another AnalysisError");
    return 0;
  }
  checkInvariant(*package);

  const OfficePackage::Bytes archive = package->serialize();
  const OfficePackage reloaded =
      OfficePackage::load(velquin::fuzz::writeScratchFile("reloaded.zip", archive.data(), archive.size()));
  VELQUIN_FUZZ_CHECK(reloaded.order == package->order, "serialized package lists other parts");
  VELQUIN_FUZZ_CHECK(reloaded.parts == package->parts, "serialized package holds other bytes");

  OfficePackage::NameSet doomed;
  for (const std::string& source : package->order) {
    for (const OfficePackage::Relationship& relationship : package->relationships(source)) {
      if (relationship.external) continue;
      const std::string target = OfficePackage::resolveTarget(relationship.target, source);
      if (doomed.size() < 2 && package->part(target)) doomed.insert(target);
    }
  }
  package->relationships("");
  package->validate();

  package->removeParts(doomed);
  checkInvariant(*package);
  for (const std::string& name : doomed) VELQUIN_FUZZ_CHECK(package->part(name) == nullptr, "removed part is still there");
  package->validate();
  return 0;
}

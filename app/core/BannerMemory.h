// SPDX-License-Identifier: GPL-3.0-or-later
// The copies behind the redaction banners still on screen, kept across launches,
// so a click on a banner posted by an earlier run still shows its files.
//
// remember() records a banner's id (the notification server's number) with the
// server that gave it (the unique bus name that owned the notification service),
// the paths of its copies and the moment it was posted; copies() gives them back
// for an id of that same server, nothing when the id is unknown, came from
// another server (one started since reuses ids from 1 for other programs'
// banners) or its record has lived `retention()` seconds or more; forget() drops
// a server's id (a closed banner). Records are written to
// `file` (a JSON document; paths kept as their bytes, base64-encoded, so any name
// survives) after every change, through a temporary file renamed over it, and read
// from it on every lookup, so two runs see each other's banners. Records past the
// retention are dropped on every write, and at most 256 (the newest) are kept.
// The file belongs in the private per-session folder: a notification server
// numbers banners afresh when the session restarts, and that folder is emptied
// with it. A missing or unreadable file reads as no records, and a record without
// a server matches none; a failed write is ignored. GUI thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/tray/Date.h"

namespace velquin {

class BannerMemory {
 public:
  static constexpr std::size_t maximumRecords = 256;

  BannerMemory(std::filesystem::path file, std::function<double()> retention);

  void remember(const std::string& server, std::uint32_t id, const std::vector<std::filesystem::path>& copies,
                Date now);
  std::optional<std::vector<std::filesystem::path>> copies(const std::string& server, std::uint32_t id,
                                                           Date now) const;
  void forget(const std::string& server, std::uint32_t id, Date now);

 private:
  struct Record {
    std::string server;
    std::uint32_t id = 0;
    Date posted{};
    std::vector<std::filesystem::path> copies;
  };

  std::vector<Record> read() const;
  void write(std::vector<Record> records, Date now) const;

  std::filesystem::path file_;
  std::function<double()> retention_;
};

}  // namespace velquin

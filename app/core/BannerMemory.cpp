// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/BannerMemory.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace velquin {
namespace {

// Files larger than this (4 << 20 bytes, 4 MiB) read as no records, so they are never parsed; the
// next remember() then replaces such a file with just its new record.
constexpr qint64 maximumFileBytes = qint64(4) << 20;

// Turns the path's native bytes into the QString that QFile expects, so QFile opens those same
// bytes.
QString fileText(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

}  // namespace

BannerMemory::BannerMemory(std::filesystem::path file, std::function<double()> retention)
    : file_(std::move(file)), retention_(std::move(retention)) {}

void BannerMemory::remember(const std::string& server, std::uint32_t id,
                            const std::vector<std::filesystem::path>& copies, Date now) {
  // The file is read now, not from a cache, so records another run wrote are kept. An older record
  // of the same server and id is replaced, and the new one is appended last, where write()'s
  // trimming keeps it.
  std::vector<Record> records = read();
  std::erase_if(records, [&](const Record& record) { return record.server == server && record.id == id; });
  records.push_back(Record{server, id, now, copies});
  write(std::move(records), now);
}

std::optional<std::vector<std::filesystem::path>> BannerMemory::copies(const std::string& server, std::uint32_t id,
                                                                       Date now) const {
  // An empty server name never matches, not even a stored record whose server is also empty.
  if (server.empty()) return std::nullopt;
  for (const Record& record : read()) {
    // Strictly less than: a record exactly `retention` seconds old is already expired, matching
    // the >= that write() prunes with.
    if (record.server == server && record.id == id && (now - record.posted).count() < retention_()) {
      return record.copies;
    }
  }
  return std::nullopt;
}

void BannerMemory::forget(const std::string& server, std::uint32_t id, Date now) {
  std::vector<Record> records = read();
  const std::size_t before = records.size();
  std::erase_if(records, [&](const Record& record) { return record.server == server && record.id == id; });
  // The file is rewritten only when something was removed. Forgetting an unknown id leaves the
  // file, and its expired records, untouched.
  if (records.size() != before) write(std::move(records), now);
}

std::vector<BannerMemory::Record> BannerMemory::read() const {
  QFile in(fileText(file_));
  if (!in.open(QIODevice::ReadOnly) || in.size() > maximumFileBytes) return {};
  const QJsonArray banners = QJsonDocument::fromJson(in.readAll()).object().value("banners").toArray();
  std::vector<Record> records;
  for (const QJsonValue& value : banners) {
    const QJsonObject banner = value.toObject();
    // A missing or non-numeric id reads as -1. Like an id above the 32-bit range, it drops the
    // record before the cast.
    const double id = banner.value("id").toDouble(-1);
    if (id < 0 || id > 0xFFFFFFFF) continue;
    // A missing "posted" reads as 0, the epoch, so such a record counts as expired on lookup and
    // is pruned on the next write.
    Record record{banner.value("server").toString().toStdString(), static_cast<std::uint32_t>(id),
                  Date(Seconds(banner.value("posted").toDouble())), {}};
    for (const QJsonValue& path : banner.value("copies").toArray()) {
      const QByteArray bytes = QByteArray::fromBase64(path.toString().toLatin1());
      // Empty decoded bytes (from missing, empty or invalid base64) are skipped, so no record
      // holds an empty path.
      if (!bytes.isEmpty()) record.copies.emplace_back(bytes.toStdString());
    }
    records.push_back(std::move(record));
  }
  return records;
}

void BannerMemory::write(std::vector<Record> records, Date now) const {
  const double retention = retention_();
  std::erase_if(records, [&](const Record& record) { return (now - record.posted).count() >= retention; });
  // Keeps the last maximumRecords entries in file order. For example, 300 records lose their first
  // 44.
  if (records.size() > maximumRecords) records.erase(records.begin(), records.end() - maximumRecords);
  QJsonArray banners;
  for (const Record& record : records) {
    QJsonArray copies;
    for (const std::filesystem::path& copy : record.copies) {
      copies.append(QString::fromLatin1(QByteArray(copy.c_str()).toBase64()));
    }
    banners.append(QJsonObject{{"server", QString::fromStdString(record.server)},
                               {"id", static_cast<double>(record.id)},
                               {"posted", record.posted.time_since_epoch().count()},
                               {"copies", copies}});
  }
  // QSaveFile writes to a temporary file, and commit() renames it over `file`. Returning before
  // commit leaves the old file as it was.
  QSaveFile out(fileText(file_));
  if (!out.open(QIODevice::WriteOnly)) return;
  out.write(QJsonDocument(QJsonObject{{"banners", banners}}).toJson(QJsonDocument::Compact));
  out.commit();
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/tray/Uuid.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

namespace velquin {
namespace {

// xxxxxxxx-xxxx-4xxx-Yxxx-xxxxxxxxxxxx with lower-case hex digits, Y one of 8, 9, a, b.
bool isCanonicalVersionFour(const std::string& text) {
  // The canonical form is 32 hex digits plus four dashes, 36 characters in all.
  if (text.size() != 36) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Dashes sit exactly at the boundaries of the 8-4-4-4-12 groups.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash != (c == '-')) {
      return false;
    }
    if (!dash && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  // Index 14 holds the version digit and index 19 the variant digit.
  return text[14] == '4' && std::string("89ab").find(text[19]) != std::string::npos;
}

TEST(Uuid, RandomIdentifiersAreVersionFourAndDistinct) {
  std::unordered_set<Uuid> seen;
  // Over 2000 draws, each value must be well formed, and insert's second flag confirms it did not
  // repeat an earlier one.
  for (int i = 0; i < 2000; ++i) {
    const Uuid uuid = Uuid::random();
    EXPECT_TRUE(isCanonicalVersionFour(uuid.toString())) << uuid.toString();
    EXPECT_TRUE(seen.insert(uuid).second) << "repeated " << uuid.toString();
  }
}

TEST(Uuid, NilByDefaultAndComparedByItsBytes) {
  EXPECT_EQ(Uuid().toString(), "00000000-0000-0000-0000-000000000000");
  // Byte 6 starts with 4 and byte 8 starts with 8, so the text passes as version four. The
  // expected string lists the bytes in order.
  const Uuid::Bytes bytes{0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0x4d, 0xef,
                          0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xff};
  const Uuid uuid(bytes);
  EXPECT_EQ(uuid.toString(), "12345678-9abc-4def-8001-0203040506ff");
  EXPECT_EQ(uuid, Uuid(bytes));
  EXPECT_EQ(std::hash<Uuid>{}(uuid), std::hash<Uuid>{}(Uuid(bytes)));
  Uuid::Bytes last = bytes;
  last[15] = 0xfe;
  EXPECT_NE(uuid, Uuid(last));
  // Ordering follows the bytes: the two values differ only in the last byte, so 0xfe sorts before
  // 0xff.
  EXPECT_LT(Uuid(last), uuid);
}

}  // namespace
}  // namespace velquin

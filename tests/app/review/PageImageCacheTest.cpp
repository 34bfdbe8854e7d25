// SPDX-License-Identifier: GPL-3.0-or-later
// The byte budget of the page images.
#include <gtest/gtest.h>

#include "app/review/PageImageCache.h"

namespace velquin {
namespace {

QImage imageOf(int bytes) { return QImage(bytes / 4, 1, QImage::Format_ARGB32); }

TEST(ReviewPageImageCache, DropsTheLeastRecentlyStoredOrShownFirst) {
  PageImageCache cache(300);
  cache.insert({0, 0}, imageOf(100), PageKey{0, 0});
  cache.insert({0, 1}, imageOf(100), PageKey{0, 1});
  cache.insert({0, 2}, imageOf(100), PageKey{0, 2});
  cache.touch({0, 0});
  const std::vector<PageKey> dropped = cache.insert({0, 3}, imageOf(100), PageKey{0, 3});
  EXPECT_EQ(dropped, (std::vector<PageKey>{{0, 1}}));
  EXPECT_TRUE(cache.contains({0, 0}));
  EXPECT_FALSE(cache.contains({0, 1}));
  EXPECT_EQ(cache.bytes(), 300);
}

TEST(ReviewPageImageCache, NeverDropsThePageOnShow) {
  PageImageCache cache(250);
  cache.insert({1, 0}, imageOf(200), PageKey{1, 0});
  // A render for another page arrives while page (1, 0) is still on show.
  cache.insert({1, 5}, imageOf(200), PageKey{1, 0});
  EXPECT_TRUE(cache.contains({1, 0}));
  EXPECT_FALSE(cache.contains({1, 5}));
  // A page on show larger than the whole budget stays.
  cache.insert({2, 0}, imageOf(400), PageKey{2, 0});
  EXPECT_TRUE(cache.contains({2, 0}));
  EXPECT_EQ(cache.size(), 1u);
}

TEST(ReviewPageImageCache, StoringAgainReplaces) {
  PageImageCache cache(1000);
  cache.insert({0, 0}, imageOf(100), std::nullopt);
  cache.insert({0, 0}, imageOf(200), std::nullopt);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.bytes(), 200);
  ASSERT_NE(cache.find({0, 0}), nullptr);
  EXPECT_EQ(cache.find({0, 0})->sizeInBytes(), 200);
  EXPECT_EQ(cache.find({0, 1}), nullptr);
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/SettingsSalvage.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace velquin {
namespace {

struct SalvageCase {
  const char* name;
  QByteArray bytes;
  QJsonObject kept;
};

TEST(SettingsSalvage, KeepsEveryWholeMember) {
  const std::vector<SalvageCase> cases = {
      {"whole file", R"({"a": 1, "b": [1, 2]})", {{"a", 1}, {"b", QJsonArray{1, 2}}}},
      {"cut short in the last value", R"({"a": 1, "terms": ["x", "y"], "b": tr)",
       {{"a", 1}, {"terms", QJsonArray{"x", "y"}}}},
      {"cut short after a comma", R"({"a": "x",)", {{"a", "x"}}},
      {"cut short inside a string", R"({"a": "x", "b": "unfin)", {{"a", "x"}}},
      {"a spoilt value in the middle", R"({"a": 1, "b": 2x, "c": {"d": [1, "}"]}})",
       {{"a", 1}, {"c", QJsonObject{{"d", QJsonArray{1, "}"}}}}}},
      {"a broken name", R"({"a": 1, b: 2, "c": 3})", {{"a", 1}, {"c", 3}}},
      {"a name without a value", R"({"a" , "c": 3})", {{"c", 3}}},
      {"commas and braces inside strings", R"({"a": "x, }", "b": "\"q\", y"})",
       {{"a", "x, }"}, {"b", "\"q\", y"}}},
      {"a trailing comma", R"({"a": 1,})", {{"a", 1}}},
      {"the later of two names wins", R"({"a": 1, "a": 2})", {{"a", 2}}},
      {"not an object", R"([1, 2])", {}},
      {"binary", QByteArray("\x00\xff{\"a\": 1}", 11), {}},
      {"empty", "", {}},
      {"garbage after the object", R"({"a": 1} trailing)", {{"a", 1}}},
  };
  for (const SalvageCase& c : cases) EXPECT_EQ(salvagedMembers(c.bytes), c.kept) << c.name;
}

}  // namespace
}  // namespace velquin

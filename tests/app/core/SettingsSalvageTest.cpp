// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/SettingsSalvage.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace velquin {
namespace {

// One input for salvagedMembers and the object it must return; the name labels the case in the
// failure message.
struct SalvageCase {
  const char* name;
  // Raw file contents, which may be whole, cut short, spoilt in the middle or not a JSON object at
  // all.
  QByteArray bytes;
  // Exactly the members expected back, so a member that is dropped must be absent rather than
  // present as null.
  QJsonObject kept;
};

// Each member whose name and value read whole is kept and any other is dropped, so one spoilt
// value costs only its own member, as "b": 2x in the middle loses b but keeps a and c. A missing
// comma between members still keeps both, but a missing comma before an unquoted name loses the
// member before it too, as "a": 1 b: 2 keeps only c. When a name repeats, the later value wins.
TEST(SettingsSalvage, KeepsEveryWholeMember) {
  // The binary case passes its length, 11, because a QByteArray built from a char pointer alone
  // stops at the first NUL byte, which here comes first.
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
      {"a comma missing between members on two lines", "{\"welcomeShown\": true\n\"customTerms\": [\"Alpha\", \"Brambleton\"]}",
       {{"welcomeShown", true}, {"customTerms", QJsonArray{"Alpha", "Brambleton"}}}},
      {"a comma missing after a string", R"({"a": "x: y" "b": 2, "c": 3})", {{"a", "x: y"}, {"b", 2}, {"c", 3}}},
      {"a comma missing after a list and after an object", R"({"t": ["x", "y"] "o": {"k": "v"} "b": 2})",
       {{"t", QJsonArray{"x", "y"}}, {"o", QJsonObject{{"k", "v"}}}, {"b", 2}}},
      {"a comma missing before a broken name", R"({"a": 1 b: 2, "c": 3})", {{"c", 3}}},
  };
  // EXPECT rather than ASSERT, so every failing case is reported in one run.
  for (const SalvageCase& c : cases) EXPECT_EQ(salvagedMembers(c.bytes), c.kept) << c.name;
}

// A list spoilt inside keeps each of its elements that reads on its own.
TEST(SettingsSalvage, KeepsEveryTermOfASpoiltListThatStillReads) {
  // The expected result of the last case, where the member after the spoilt value is the only one
  // left.
  const QJsonObject after{{"detectNames", true}};
  // A spoilt list keeps its elements in order, skipping each one that does not read alone, and an
  // element cut short is lost, so [12, 34 at the end keeps only 12. A nested list that is itself
  // spoilt is dropped as a single element, while the whole lists and objects beside it stay. A
  // spoilt value that is not a list is dropped entirely.
  const std::vector<SalvageCase> cases = {
      {"one missing comma", R"({"customTerms": ["Acme", "Bob" "Carla", "Dario"], "detectNames": true})",
       {{"customTerms", QJsonArray{"Acme", "Bob", "Carla", "Dario"}}, {"detectNames", true}}},
      {"every comma missing", R"({"customTerms": ["Acme" "Bob""Carla"], "detectNames": true})",
       {{"customTerms", QJsonArray{"Acme", "Bob", "Carla"}}, {"detectNames", true}}},
      {"an unquoted term", R"({"customTerms": ["Acme", Bob, "Carla"], "detectNames": true})",
       {{"customTerms", QJsonArray{"Acme", "Carla"}}, {"detectNames", true}}},
      {"doubled commas", R"({"customTerms": ["Acme",, "Bob",], "detectNames": true})",
       {{"customTerms", QJsonArray{"Acme", "Bob"}}, {"detectNames", true}}},
      {"commas and brackets inside terms", R"({"customTerms": ["a, b" "[c]", "d\"e"], "detectNames": true})",
       {{"customTerms", QJsonArray{"a, b", "[c]", "d\"e"}}, {"detectNames", true}}},
      {"garbage after the list", R"({"customTerms": ["Acme", "Bob"] x, "detectNames": true})",
       {{"customTerms", QJsonArray{"Acme", "Bob"}}, {"detectNames", true}}},
      {"cut short inside the list", R"({"detectNames": true, "customTerms": ["Acme", "Bob", "Car)",
       {{"customTerms", QJsonArray{"Acme", "Bob"}}, {"detectNames", true}}},
      {"cut short after a term", R"({"detectNames": true, "customTerms": ["Acme", "Bob")",
       {{"customTerms", QJsonArray{"Acme", "Bob"}}, {"detectNames", true}}},
      {"cut short in a number", R"({"detectNames": true, "ids": [12, 34)", {{"ids", QJsonArray{12}}, {"detectNames", true}}},
      {"nested lists keep their whole elements", R"({"n": [[1, 2] [3, "x" "y"], {"k": 1}], "detectNames": true})",
       {{"n", QJsonArray{QJsonArray{1, 2}, QJsonObject{{"k", 1}}}}, {"detectNames", true}}},
      {"a spoilt value that is no list is lost", R"({"customTerms": "Acme" "Bob", "detectNames": true})", after},
  };
  for (const SalvageCase& c : cases) {
    // salvagedMembers runs a second time only to print the actual result as compact JSON beside
    // the case name.
    EXPECT_EQ(salvagedMembers(c.bytes), c.kept)
        << c.name << ": " << QJsonDocument(salvagedMembers(c.bytes)).toJson(QJsonDocument::Compact).toStdString();
  }
}

}  // namespace
}  // namespace velquin

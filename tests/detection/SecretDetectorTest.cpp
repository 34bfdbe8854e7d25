// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/detection/ProgramIdentifier.h"
#include "library/detection/SecretDetector.h"
#include "library/detection/StrictBase64.h"
#include "library/detection/StrictJson.h"
#include "support/DetectionTestSupport.h"

namespace velquin {
namespace {

using testing::describe;
using testing::utf16;

// Credentials are assembled from pieces so that no source file holds one.
const std::string kRandom = "aB3dE5fG7hJ9kL2mN4pQ6rS8tU";  // 26 distinct characters
const std::string kGithub = std::string("gh") + "p_" + "A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q7r8";
const std::string kOpenAi = std::string("sk") + "-" + "proj" + "abcdefghijklmnopqrst";
const std::string kStripe = std::string("sk_") + "live_" + "abcdefghijklmnop";
const std::string kGithubPat = std::string("github") + "_pat_" + "11ABCDEFG0123456789_abcd";
const std::string kAws = std::string("AK") + "IA" + "ABCDEFGHIJ234567";
const std::string kSlack = std::string("xo") + "xb-" + "1234567890-abc";
const std::string kGoogle = std::string("AI") + "za" + "Sy" + std::string(33, 'x');
const std::string kBegin = std::string("-----BEG") + "IN RSA PRIVATE KEY-----";
const std::string kEnd = std::string("-----EN") + "D RSA PRIVATE KEY-----";
// base64url of {"alg":"HS256","typ":"JWT"} and of {"sub":"1"}.
const std::string kJwt = std::string("eyJ") + "hbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9" + "." + "eyJ" +
                         "zdWIiOiIxIn0" + "." + "c2lnbmF0dXJlLXBhcnQ";

std::vector<std::string> found(const std::string& text, ScanMode mode = ScanMode::screened) {
  return describe(SecretDetector(mode).detect(utf16(text)));
}

std::string secretAt(std::size_t lo, const std::string& value) {
  return "secret " + std::to_string(lo) + " " + std::to_string(lo + utf16(value).size()) + " " + value;
}

TEST(SecretDetector, Cases) {
  const std::string pem = kBegin + "\nMIIEowIBAAKCAQEA\nabc/def+ghi=\n" + kEnd;
  const std::string publicBlock =
      std::string("-----BEG") + "IN PUBLIC KEY-----\nabc\n-----EN" + "D PUBLIC KEY-----";
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"sk- key, no randomness needed", "key " + kOpenAi + " end", {secretAt(4, kOpenAi)}},
      {"Stripe key all lower case", kStripe, {secretAt(0, kStripe)}},
      {"GitHub token (also random-looking: twice)", "t=" + kGithub,
       {secretAt(2, kGithub), secretAt(2, kGithub)}},
      // Its long-token reading is snake case, so only the prefix rule reports it.
      {"GitHub fine-grained token", kGithubPat, {secretAt(0, kGithubPat)}},
      {"AWS key id", kAws + ".", {secretAt(0, kAws)}},
      {"AWS key id with a seventeenth character", kAws + "X", {}},
      {"Slack token", kSlack, {secretAt(0, kSlack)}},
      {"Google key", kGoogle, {secretAt(0, kGoogle)}},
      {"Google key takes 35 characters", kGoogle + "vw", {secretAt(0, kGoogle)}},
      {"sk- key glued to a letter", "x" + kOpenAi, {}},
      {"private key block", "x\n" + pem + "\ny", {secretAt(2, pem)}},
      {"public key block", publicBlock, {}},
      {"JWT", "Bearer " + kJwt, {secretAt(7, kJwt)}},
      {"JWT whose header is not an object", std::string("eyJ") + "zdWIiOiIxIn0x" + ".eyJzdWIiOiIxIn0.c2lnbmF0dXJl", {}},
      {"random token", "token=" + kRandom + ";", {secretAt(6, kRandom)}},
      {"random token with padding", kRandom + "==", {secretAt(0, kRandom + "==")}},
      {"random token with three =", kRandom + "===", {}},
      {"random token followed by / and .", kRandom + "/x " + kRandom + ".",
       {secretAt(0, kRandom), secretAt(29, kRandom)}},
      {"23 characters", kRandom.substr(0, 23), {}},
      {"MD5 in lower-case hexadecimal", "d41d8cd98f00b204e9800998ecf8427e", {}},
      {"lower-case UUID", "123e4567-e89b-12d3-a456-426614174000", {}},
      {"one repeated character", std::string(40, 'A') + "1b2", {}},
      {"two alternating characters", "aB1aB1aB1aB1aB1aB1aB1aB1aB1aB1", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(found(c.text), c.expected) << c.name;
    EXPECT_EQ(found(c.text, ScanMode::plain), c.expected) << c.name << " (plain)";
  }
}

TEST(SecretDetector, PrivateKeyBlockEndsAtTheFirstEndLine) {
  const std::string text = kBegin + "\nA\n" + kEnd + "\nB\n" + kEnd;
  const std::string block = kBegin + "\nA\n" + kEnd;
  EXPECT_EQ(found(text), (std::vector<std::string>{secretAt(0, block)}));
  // Only a BEGIN line without an END line: nothing.
  EXPECT_TRUE(found(kBegin + "\nA\n").empty());
  // An END line of a public key does not close a private block.
  const std::string publicEnd = std::string("-----EN") + "D PUBLIC KEY-----";
  EXPECT_EQ(found(kBegin + "\n" + publicEnd + "\n" + kEnd), (std::vector<std::string>{
      secretAt(0, kBegin + "\n" + publicEnd + "\n" + kEnd)}));
}

TEST(SecretDetector, IsJWTHeader) {
  struct Row {
    std::string token;
    bool header;
  };
  const std::vector<Row> rows = {
      {kJwt, true},
      {std::string("eyJ") + "0eXAiOiJKV1QifQ", true},             // {"typ":"JWT"}
      {std::string("eyJ") + "raWQiOiIxIn0", false},               // {"kid":"1"}
      {std::string("eyJ") + "9", false},                          // "{}" is empty
      {"..." + std::string("eyJ") + "hbGciOiJub25lIn0..x", true},  // empty pieces are dropped
      {"W10", false},                                             // []
      {"e30", false},                                             // {}
      {std::string("eyJ") + "hbGciOiJub25lIn0x", false},           // 1 mod 4 characters
      {std::string("eyJ") + "hbGci*iJub25lIn0", false},           // not base64
      {std::string("eyJ") + "hbGciOiJub25lIn0gYQ", false},        // trailing "a" after the object
      {"", false},
      {"...", false},
  };
  for (const Row& row : rows) EXPECT_EQ(SecretDetector::isJWTHeader(utf16(row.token)), row.header) << row.token;
}

TEST(SecretDetector, LooksRandomAndEntropy) {
  EXPECT_DOUBLE_EQ(SecretDetector::entropy(u""), 0);
  EXPECT_DOUBLE_EQ(SecretDetector::entropy(u"aaaa"), 0);
  EXPECT_DOUBLE_EQ(SecretDetector::entropy(u"abab"), 1);
  EXPECT_DOUBLE_EQ(SecretDetector::entropy(u"abcd"), 2);
  // One character is one grapheme cluster: "e" + combining acute counts once.
  EXPECT_DOUBLE_EQ(SecretDetector::entropy(u"e\u0301e\u0301"), 0);
  EXPECT_NEAR(SecretDetector::entropy(utf16(kRandom)), std::log2(26.0), 1e-12);

  struct Row {
    std::string token;
    bool random;
  };
  const std::vector<Row> rows = {
      {kRandom, true},
      {"ab3de5fg7hj9kl2mn4pq6rs8tu", false},  // no upper case
      {"AB3DE5FG7HJ9KL2MN4PQ6RS8TU", false},  // no lower case
      {"aBcDeFgHiJkLmNoPqRsTuVwX1", false},  // one number
      {"aB3aB3aB3aB3aB3aB3aB3aB3", false},     // low entropy
  };
  for (const Row& row : rows) EXPECT_EQ(SecretDetector::looksRandom(utf16(row.token)), row.random) << row.token;
}

TEST(SecretDetector, ProgramIdentifiersAreNotRandom) {
  const char* identifiers[] = {
      "ZSTD_c_experimentalParam10",   "ossl_check_X509_NAME_type",   "X509_STORE_CTX_get1_crls",
      "sk_X509_ALGOR_delete_ptr",     "i2d_PKCS8_PRIV_KEY_INFO_fp",  "FcHashGetSHA256DigestFromFile",
      "HEXAGON_M2_mpyd_acc_hl_s0",    "Crypto_SHA512_3Arg_Intrinsic", "ARMSubArch_v8_1m_mainline",
      "GL_ARB_texture_rgb10_a2ui",    "DER_OID_SZ_id_aes128_wrap",    "roots_table_100_msvc_AVX",
  };
  for (const char* identifier : identifiers) {
    EXPECT_TRUE(isProgramIdentifier(utf16(identifier))) << identifier;
    EXPECT_TRUE(SecretDetector().detect(utf16(std::string("call ") + identifier + "(x);")).empty()) << identifier;
  }
  const char* keys[] = {
      "Xk9pQ2vR7mT4wL8nB3cJ6hF1dG5sA0eY",
      "q8Zr3N_t0Wv-Ky2Lm9Pb4Hx7Jc1Dn6Fs",
      "9fK2mQ7xL4pR8vN3wT6yB1cH5jD0sG2eZa",
  };
  for (const char* key : keys) EXPECT_FALSE(isProgramIdentifier(utf16(key))) << key;
  const testing::DetectorCase found[] = {
      {"random key after key=", "key=Xk9pQ2vR7mT4wL8nB3cJ6hF1dG5sA0eY",
       {"secret 4 36 Xk9pQ2vR7mT4wL8nB3cJ6hF1dG5sA0eY"}},
      {"random token after token:", "token: q8Zr3N_t0Wv-Ky2Lm9Pb4Hx7Jc1Dn6Fs",
       {"secret 7 39 q8Zr3N_t0Wv-Ky2Lm9Pb4Hx7Jc1Dn6Fs"}},
      {"prefixed key made of words", "sk_live_AbcdefGhijklMnopqrStuv", {"secret 0 30 sk_live_AbcdefGhijklMnopqrStuv"}},
      {"access key id", "AKIAIOSFODNN7EXAMPLE", {"secret 0 20 AKIAIOSFODNN7EXAMPLE"}},
  };
  testing::expectCasesInBothModes<SecretDetector>(found);
}

TEST(SecretDetector, TokensOfWellKnownServicesWhateverTheIdentifierRuleSays) {
  // Assembled from pieces, as above; bodies in the services' own alphabets.
  const std::string docker = std::string("dckr") + "_pat_" + "Xq7Vb2Nm9Lk4Jh6Gf3Ds8Pa1Zt5";
  const std::string dockerLower = std::string("dckr") + "_pat_" + "2b3e36beeb386dfdaacb9b46004";
  const std::string gitlab = std::string("glpat") + "-" + "x4mk9pq2vw7nt1sl6by3";
  const std::string npm = std::string("npm") + "_" + "a1b2c3d4e5f6g7h8i9j0k1l2m3n4o5p6q7r8";
  const std::string huggingFace = std::string("hf") + "_" + "abcdefghijklmnopqrstuvwxyzabcdefgh";
  const std::string shopify = std::string("shpat") + "_" + "0123456789abcdef0123456789abcdef";
  ASSERT_TRUE(isProgramIdentifier(utf16(docker))) << "the identifier rule alone would leave it out";
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"docker login", "docker login -u anna -p " + docker, {secretAt(24, docker)}},
      {"Docker token in small letters", "DOCKER_TOKEN=" + dockerLower, {secretAt(13, dockerLower)}},
      {"GitLab token in a remote", "https://oauth2:" + gitlab + "@gitlab.com/team/app.git",
       {secretAt(15, gitlab)}},
      {"npm token in .npmrc", "//registry.npmjs.org/:_authToken=" + npm, {secretAt(33, npm)}},
      {"Hugging Face token", "export HF_TOKEN=" + huggingFace, {secretAt(16, huggingFace)}},
      {"Shopify token, Italian line", "Il token di accesso \xC3\xA8 " + shopify, {secretAt(22, shopify)}},
      {"prefix with a short body", std::string("dckr") + "_pat_abc123", {}},
      {"prefix run on from a word", "my" + docker, {}},
      {"npm setting of a program", "npm_config_cache=/tmp/npm-cache", {}},
      {"library call", "hf_hub_download(repo_id=model_name, filename=config_json)", {}},
      {"Shopify prefix before a word", std::string("shpat") + "_" + "token_of_the_store_for_tests", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(found(c.text), c.expected) << c.name;
    EXPECT_EQ(found(c.text, ScanMode::plain), c.expected) << c.name << " (plain)";
  }
}

TEST(SecretDetector, PayloadsOfEmbeddedFilesAreNoSecrets) {
  // Runs of a PNG's base64, cut by "/" as the long-token rule cuts them.
  const std::string payload = "iVBORw0KGgoAAAANSUhEUg/" + kRandom + "/" + kRandom + "==";
  const std::string encoded = "iVBORw0KGgoAAAANSUhEUg%2B" + kRandom + "%2f" + kRandom + "%3D%3D";
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"image in a page", "<img src=\"data:image/png;base64," + payload + "\">", {}},
      {"image in capitals", "DATA:IMAGE/PNG;BASE64," + payload, {}},
      {"image in a badge link, encoded", "https://img.example/badge?logo=data%3Aimage%2Fpng%3Bbase64%2C" + encoded, {}},
      {"image in a badge link, comma encoded", "badge.svg?logo=data:image/png;base64%2c" + encoded, {}},
      // Controls: the same runs without the data link's marker are reported.
      {"runs after a plain comma", "png," + payload,
       {secretAt(27, kRandom), secretAt(54, kRandom + "==")}},
      {"a token after the payload's end", "data:image/png;base64,iVBORw0KGgo= key " + kRandom,
       {secretAt(39, kRandom)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(found(c.text), c.expected) << c.name;
    EXPECT_EQ(found(c.text, ScanMode::plain), c.expected) << c.name << " (plain)";
  }
}

TEST(StrictBase64, Decoding) {
  struct Row {
    const char16_t* encoded;
    std::optional<std::string> decoded;
  };
  const Row rows[] = {
      {u"", std::string()},         {u"YQ==", std::string("a")},  {u"YWI=", std::string("ab")},
      {u"YWJj", std::string("abc")}, {u"+/+/", std::string("\xfb\xff\xbf")},
      {u"YQ", std::nullopt},         {u"YQ=", std::nullopt},       {u"Y===", std::nullopt},
      {u"YQ==YQ==", std::nullopt},   {u"YW J", std::nullopt},      {u"YW-_", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(decodeBase64(row.encoded), row.decoded) << testing::utf8(row.encoded);
}

TEST(StrictJson, TopLevelKeys) {
  using Keys = std::vector<std::string>;
  struct Row {
    std::string json;
    std::optional<Keys> keys;
  };
  const std::vector<Row> rows = {
      {R"({"alg":"HS256","typ":"JWT"})", Keys{"alg", "typ"}},
      {" \n{ \"a\" : [1, -2.5e+3, true, false, null, {\"b\": {}}] }\t", Keys{"a"}},
      {R"({"\u0061lg":1})", Keys{"alg"}},
      {R"({"\ud83d\ude00":1})", Keys{"\xF0\x9F\x98\x80"}},
      {"{\"\xC3\xA8\":1}", Keys{"\xC3\xA8"}},
      {"{}", Keys{}},
      {"[]", std::nullopt},
      {R"("alg")", std::nullopt},
      {R"({"alg":1} x)", std::nullopt},
      {R"({"alg":1,})", std::nullopt},
      {R"({'alg':1})", std::nullopt},
      {R"({"alg":01})", std::nullopt},
      {R"({"alg":1.})", std::nullopt},
      {R"({"alg":tru})", std::nullopt},
      {R"({"\ud83d":1})", std::nullopt},
      {R"({"\x":1})", std::nullopt},
      {"{\"a\nb\":1}", std::nullopt},
      {"{\"\xC3\":1}", std::nullopt},
      {"{\"\xC0\xAF\":1}", std::nullopt},
      {"{\"\xED\xA0\x80\":1}", std::nullopt},
      {R"({"alg":1)", std::nullopt},
      {"", std::nullopt},
      {std::string(63, '[') + std::string(63, ']'), std::nullopt},
      {"{\"a\":" + std::string(63, '[') + std::string(63, ']') + "}", Keys{"a"}},
      {"{\"a\":" + std::string(64, '[') + std::string(64, ']') + "}", std::nullopt},
      {"{\"a\":" + std::string(100000, '['), std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(objectKeys(row.json), row.keys) << row.json.substr(0, 80);
}

}  // namespace
}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/ProgramIdentifier.h"

#include <cstddef>
#include <vector>

#include "library/detection/IdentifierWords.h"
#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

// Thresholds of the three tests in isProgramIdentifier. kShortestAveragePiece requires the token
// to hold at least three characters per piece.
constexpr double kWordLetterShare = 0.7;
constexpr int kFewestWordPieces = 2;
constexpr std::size_t kShortestAveragePiece = 3;
constexpr std::size_t kFewestSnakeParts = 3;
constexpr double kKnownLetterShare = 0.6;
constexpr int kFewestKnownWords = 3;
constexpr std::size_t kLongKnownWord = 5;
constexpr std::size_t kLongestIdentifier = 128;

bool isUpper(char16_t unit) { return unit >= u'A' && unit <= u'Z'; }
bool isLower(char16_t unit) { return unit >= u'a' && unit <= u'z'; }

// "other" covers "_", "-", "+", "=" and every non-ASCII unit. These only separate pieces and never
// belong to one.
enum class UnitClass { upper, lower, digit, other };

UnitClass classOf(char16_t unit) {
  if (isUpper(unit)) return UnitClass::upper;
  if (isLower(unit)) return UnitClass::lower;
  if (isAsciiDigit(unit)) return UnitClass::digit;
  return UnitClass::other;
}

// Cuts the token into runs of one class, splitting a capital run before its last capital when
// small letters follow. "getHTTPResponse" gives "get", "HTTP", "Response", and "ab12" gives "ab",
// "12".
std::vector<std::u16string_view> piecesOf(std::u16string_view token) {
  std::vector<std::u16string_view> pieces;
  std::size_t i = 0;
  while (i < token.size()) {
    const UnitClass kind = classOf(token[i]);
    if (kind == UnitClass::other) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < token.size() && classOf(token[end]) == kind) ++end;
    // A capital run of one letter, as in "Foo", pushes no empty piece, because end - 1 equals i
    // there.
    if (kind == UnitClass::upper && end < token.size() && isLower(token[end])) {
      // The last capital opens the lower-case word after it.
      if (end - 1 > i) pieces.push_back(token.substr(i, end - 1 - i));
      const std::size_t wordStart = end - 1;
      while (end < token.size() && isLower(token[end])) ++end;
      pieces.push_back(token.substr(wordStart, end - wordStart));
    } else {
      pieces.push_back(token.substr(i, end - i));
    }
    i = end;
  }
  return pieces;
}

bool isWordPiece(std::u16string_view piece) {
  // Pieces shorter than three units, and digit pieces, are never words.
  if (piece.size() < 3 || isAsciiDigit(piece[0])) return false;
  bool allUpper = true;
  bool vowel = false;
  for (char16_t unit : piece) {
    allUpper = allUpper && isUpper(unit);
    // Adding 32 turns an ASCII capital into its small letter, so vowels are found in either case.
    const char16_t lower = isUpper(unit) ? static_cast<char16_t>(unit + 32) : unit;
    vowel = vowel || std::u16string_view(u"aeiouy").find(lower) != std::u16string_view::npos;
  }
  // "SHA" passes as all capitals and "Hash" passes for its vowel, but "cfg" fails.
  return allUpper || vowel;
}

bool hasWordPieces(std::u16string_view token, const std::vector<std::u16string_view>& pieces) {
  if (pieces.empty()) return false;
  std::size_t letters = 0;
  std::size_t wordLetters = 0;
  int words = 0;
  for (std::u16string_view piece : pieces) {
    // Digit pieces carry no letters and are left out of both shares.
    if (isAsciiDigit(piece[0])) continue;
    letters += piece.size();
    if (isWordPiece(piece)) {
      wordLetters += piece.size();
      ++words;
    }
  }
  // For "FcHashGetSHA256DigestFromFile" there are 8 pieces and 26 letters, 24 of them in six word
  // pieces (Fc fails). Then 24 ≥ 0.7 × 26 = 18.2, and the 29 units are at least 3 × 8 = 24, so the
  // test holds.
  return letters > 0 && static_cast<double>(wordLetters) >= kWordLetterShare * static_cast<double>(letters) &&
         words >= kFewestWordPieces && token.size() >= kShortestAveragePiece * pieces.size();
}

// One case with digits, or camel case: no two capitals side by side and none last.
bool isPlainPart(std::u16string_view part) {
  bool upper = false;
  bool lower = false;
  for (char16_t unit : part) {
    // A unit outside letters and digits inside a part, such as "-", rejects the whole token as
    // snake case.
    if (classOf(unit) == UnitClass::other) return false;
    upper = upper || isUpper(unit);
    lower = lower || isLower(unit);
  }
  // A part in a single case, or digits only, is plain without the camel check.
  if (!upper || !lower) return true;
  for (std::size_t i = 0; i < part.size(); ++i) {
    // "PrivateKeyInfo" and "X509Name" pass, but "getURL" (two capitals side by side) and "getX"
    // (capital last) fail.
    if (isUpper(part[i]) && (i + 1 == part.size() || isUpper(part[i + 1]))) return false;
  }
  return true;
}

bool isSnakeCase(std::u16string_view token) {
  while (!token.empty() && token.front() == u'_') token.remove_prefix(1);
  while (!token.empty() && token.back() == u'_') token.remove_suffix(1);
  std::size_t parts = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= token.size(); ++i) {
    if (i < token.size() && token[i] != u'_') continue;
    const std::u16string_view part = token.substr(start, i - start);
    // An empty part comes from "__" inside the token, as in "a__b", and rejects it.
    if (part.empty() || !isPlainPart(part)) return false;
    ++parts;
    start = i + 1;
  }
  // "X509_STORE_CTX" gives three parts and passes, while "foo_bar" gives two and fails.
  return parts >= kFewestSnakeParts;
}

// Words of programs with digits and short tags between them
// ("glProgramUniform1ui64vNV", "Iop_QNarrowBin32Sto16Sx4"). Pieces of one letter,
// and of two beside digits ("ui" of "1ui64"), are tags and weigh nothing; known
// words make at least 60 % of the other letters, with three known words or two
// when one has five letters or more; an identifier has at most
// kLongestIdentifier characters.
bool isMadeOfKnownWords(std::u16string_view token, const std::vector<std::u16string_view>& pieces) {
  if (token.size() > kLongestIdentifier) return false;
  std::size_t weighed = 0;
  std::size_t known = 0;
  int knownPieces = 0;
  bool longKnownPiece = false;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const std::u16string_view piece = pieces[k];
    // Digit pieces neither weigh nor count as known words.
    if (isAsciiDigit(piece[0])) continue;
    if (isIdentifierWord(piece)) {
      weighed += piece.size();
      known += piece.size();
      ++knownPieces;
      longKnownPiece = longKnownPiece || piece.size() >= kLongKnownWord;
      continue;
    }
    const bool besideDigits = (k > 0 && isAsciiDigit(pieces[k - 1][0])) ||
                              (k + 1 < pieces.size() && isAsciiDigit(pieces[k + 1][0]));
    // In "glProgramUniform1ui64vNV" the piece "ui" (two letters beside "1" and "64") and "v" (one
    // letter) are skipped, so they lower neither share.
    if (piece.size() == 1 || (piece.size() == 2 && besideDigits)) continue;
    weighed += piece.size();
  }
  // Two known words are enough only when one of them has at least kLongKnownWord letters.
  const bool enoughWords = knownPieces >= kFewestKnownWords || (knownPieces >= 2 && longKnownPiece);
  // weighed > 0 keeps a token with no weighed letters from passing, since 0 ≥ 0.6 × 0.
  return weighed > 0 && static_cast<double>(known) >= kKnownLetterShare * static_cast<double>(weighed) && enoughWords;
}

}  // namespace

bool isProgramIdentifier(std::u16string_view token) {
  const std::vector<std::u16string_view> pieces = piecesOf(token);
  // The pieces are cut once and shared by the first and third tests. The snake-case test splits at
  // "_" on its own.
  return hasWordPieces(token, pieces) || isSnakeCase(token) || isMadeOfKnownWords(token, pieces);
}

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/XmlPartText.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <cctype>
#include <memory>

namespace velquin {

namespace {

struct CloseConverter {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, CloseConverter>;

Converter openConverter(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

// Compares at most prefix.size() bytes, so input shorter than the prefix simply fails to match
// instead of reading past its end.
bool startsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

// The encoding name of an ASCII-compatible XML declaration, or "".
std::string declaredEncoding(std::string_view bytes) {
  // Looks only at a declaration written in single-byte ASCII form. For `<?xml version="1.0"
  // encoding = 'windows-1252'?>` it skips the whitespace around '=', takes the quote character and
  // returns windows-1252.
  if (!startsWith(bytes, "<?xml")) return {};
  const std::size_t close = bytes.find("?>");
  if (close == std::string_view::npos) return {};
  const std::string_view declaration = bytes.substr(0, close);
  const std::size_t key = declaration.find("encoding");
  if (key == std::string_view::npos) return {};
  // Eight is the length of "encoding", so i starts just after the keyword.
  std::size_t i = key + 8;
  while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '\t' || declaration[i] == '\r' || declaration[i] == '\n')) ++i;
  if (i >= declaration.size() || declaration[i] != '=') return {};
  ++i;
  while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '\t' || declaration[i] == '\r' || declaration[i] == '\n')) ++i;
  if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return {};
  const char quote = declaration[i++];
  const std::size_t end = declaration.find(quote, i);
  if (end == std::string_view::npos) return {};
  return std::string(declaration.substr(i, end - i));
}

// Decodes with `callback` for ill-formed input; false when the converter stopped.
bool toUtf16(UConverter* converter, std::string_view bytes, std::u16string& text, UConverterToUCallback callback) {
  UErrorCode status = U_ZERO_ERROR;
  // Resetting clears any state left from an earlier call, so one converter can be reused for a
  // second pass.
  ucnv_reset(converter);
  ucnv_setToUCallBack(converter, callback, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return false;
  // A first guess at the output size. When it is too small, ICU still reports the needed length,
  // and the retry below sizes the buffer from that.
  text.resize(bytes.size() + 16);
  const int32_t length = ucnv_toUChars(converter, text.data(), static_cast<int32_t>(text.size()), bytes.data(),
                                       static_cast<int32_t>(bytes.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    ucnv_reset(converter);
    // One unit more than needed leaves room for the terminator ICU writes when space allows, so
    // the second call does not end with a not-terminated warning.
    text.resize(static_cast<std::size_t>(length) + 1);
    ucnv_toUChars(converter, text.data(), static_cast<int32_t>(text.size()), bytes.data(),
                  static_cast<int32_t>(bytes.size()), &status);
  }
  // A failed decode leaves the text empty rather than half-filled.
  text.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
  return U_SUCCESS(status);
}

}  // namespace

XmlPartText XmlPartText::decode(std::string_view bytes) {
  XmlPartText part;
  struct Mark {
    std::string_view bytes;
    const char* encoding;
  };
  // UTF-32LE must be tried before UTF-16LE because both begin with FF FE. The first match wins, so
  // the longer mark has to come first.
  static const Mark marks[] = {
      {std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32BE"},
      {std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32LE"},
      {"\xEF\xBB\xBF", "UTF-8"},
      {"\xFE\xFF", "UTF-16BE"},
      {"\xFF\xFE", "UTF-16LE"},
  };
  for (const Mark& mark : marks) {
    if (startsWith(bytes, mark.bytes)) {
      part.byteOrderMark = std::string(mark.bytes);
      part.encoding = mark.encoding;
      break;
    }
  }
  if (part.encoding.empty()) {
    // Without a mark, a "<?" spelled in 16-bit units gives away the byte order.
    if (startsWith(bytes, std::string_view("<\0?\0", 4))) {
      part.encoding = "UTF-16LE";
    } else if (startsWith(bytes, std::string_view("\0<\0?", 4))) {
      part.encoding = "UTF-16BE";
    } else {
      part.encoding = declaredEncoding(bytes);
      // An ASCII-compatible declaration naming a 16- or 32-bit encoding is wrong
      // about itself; XML parsers read such a part as UTF-8, and so does this.
      if (Converter declared = openConverter(part.encoding)) {
        UErrorCode status = U_ZERO_ERROR;
        const std::string_view canonical = ucnv_getName(declared.get(), &status);
        if (U_SUCCESS(status) && (canonical.starts_with("UTF-16") || canonical.starts_with("UTF-32"))) {
          part.encoding.clear();
        }
      }
      if (part.encoding.empty()) part.encoding = "UTF-8";
    }
  }
  // The mark is kept apart and not decoded, so the text starts at the first character after it.
  const std::string_view body = bytes.substr(part.byteOrderMark.size());
  Converter converter = openConverter(part.encoding);
  // ICU takes int32_t lengths. The sixteen spare units added in toUtf16 must not push the buffer
  // size past that range.
  if (converter && body.size() < static_cast<std::size_t>(INT32_MAX) - 16 &&
      toUtf16(converter.get(), body, part.text, UCNV_TO_U_CALLBACK_STOP)) {
    return part;
  }
  // From here on the part counts as not clean. A second, lossy pass with substitution still fills
  // the text for searching, reusing the part's own converter when it opened, and UTF-8 otherwise.
  part.clean = false;
  Converter fallback = converter ? std::move(converter) : openConverter("UTF-8");
  if (!fallback || body.size() >= static_cast<std::size_t>(INT32_MAX) - 16 ||
      !toUtf16(fallback.get(), body, part.text, UCNV_TO_U_CALLBACK_SUBSTITUTE)) {
    part.text.clear();
  }
  return part;
}

bool XmlPartText::isCleanUtf8() const {
  // Only the exact spelling "utf-8", in any letter case, counts. Aliases such as "UTF8" give
  // false.
  if (!clean || encoding.size() != 5) return false;
  std::string lower = encoding;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "utf-8";
}

std::optional<std::string> XmlPartText::encode(std::u16string_view replacement) const {
  Converter converter = openConverter(encoding);
  if (!converter) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  // The stop callback makes any character the encoding cannot represent a failure, so encode gives
  // nothing instead of writing substitutes.
  ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  // A preflight call with no buffer only measures. An overflow error is the expected result and
  // carries the needed byte count.
  const int32_t needed = ucnv_fromUChars(converter.get(), nullptr, 0, replacement.data(),
                                         static_cast<int32_t>(replacement.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  // One spare byte leaves room for the terminator, so the real call below does not warn.
  std::string bytes(static_cast<std::size_t>(needed) + 1, '\0');
  status = U_ZERO_ERROR;
  ucnv_reset(converter.get());
  const int32_t written = ucnv_fromUChars(converter.get(), bytes.data(), static_cast<int32_t>(bytes.size()),
                                          replacement.data(), static_cast<int32_t>(replacement.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(written));
  // The stored mark goes in front unchanged. The encoded bytes themselves never contain one,
  // because the text was decoded without it.
  return byteOrderMark + bytes;
}

}  // namespace velquin

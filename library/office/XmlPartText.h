// SPDX-License-Identifier: GPL-3.0-or-later
// The text of an XML part in the character encoding the part itself declares, and
// the way back to bytes in that same encoding.
//
// The encoding comes from the byte-order mark (UTF-8, UTF-16 and UTF-32 in either
// byte order), else from UTF-16 "<?" without one, else from the XML declaration's
// encoding name (any converter ICU knows), else UTF-8. The mark is kept apart and
// written back unchanged. `clean` is false when the bytes are not valid in that
// encoding or the encoding is unknown; `text` then still holds a lossy reading (with
// U+FFFD) for searching, but such a part must never be rewritten from it.
//
// encode() gives nothing when the text cannot be written in the part's encoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velquin {

struct XmlPartText {
  std::u16string text;
  bool clean = true;
  std::string byteOrderMark;
  std::string encoding;  // ICU converter name

  static XmlPartText decode(std::string_view bytes);

  // Whether the part decoded cleanly as UTF-8 (the declared name's case ignored).
  bool isCleanUtf8() const;

  // `replacement` written in this part's encoding, after its byte-order mark.
  std::optional<std::string> encode(std::u16string_view replacement) const;
};

}  // namespace velquin

// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/Utf8Text.h"

#include <QStringDecoder>

namespace velquin {

QString textFromUtf8(std::string_view utf8) {
  // ConvertInitialBom makes a leading U+FEFF decode as a character instead of being dropped.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  return decoder.decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

}  // namespace velquin

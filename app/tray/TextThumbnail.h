// SPDX-License-Identifier: GPL-3.0-or-later
// A picture of the start of a text file.
//
// textHead(bytes, truncated) drops the end of `bytes` when it is only part of a
// character (of UTF-8, or of UTF-16/UTF-32 when a byte-order mark names those) and
// `truncated` says the file goes on; textPage(text) draws the first 30 lines of
// `text` in DejaVu Sans Mono at 9 px, black on a white 212x300 page, tabs as four
// spaces and long lines clipped at the page's edge. Safe on any thread.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace velquin {

inline constexpr qint64 textThumbnailBytes = 8 * 1024;

QByteArray textHead(QByteArray bytes, bool truncated);

QImage textPage(const QString& text);

}  // namespace velquin

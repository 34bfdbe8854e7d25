// SPDX-License-Identifier: GPL-3.0-or-later
// Reads another client's selection (CLIPBOARD unless another is named, such as
// the drag's XdndSelection) without Qt's clipboard. Conversions are asked for at
// the current time, or at each of the given server times in turn until one is
// answered (a drag source may answer only a request stamped with its own time).
//
// Each call opens a private xcb connection and a window of its own, asks the owner
// to convert the selection (ConvertSelection) and reads the answer, INCR transfers
// included. When the owner sends nothing for `timeoutMs` (1 s by default) while
// it is awaited, the call gives up and returns nothing (no further time is
// tried); a slow owner that keeps
// sending is waited for. Reads are capped at 256 MiB. Safe to call from any
// thread; nothing is shared between calls. Without an X display every call
// returns nothing.
#pragma once

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace velquin::X11SelectionReader {

inline constexpr int defaultTimeoutMs = 1000;
inline constexpr char clipboardSelection[] = "CLIPBOARD";
using Times = std::vector<std::uint32_t>;  // X server times; 0 is CurrentTime

// The owner's TARGETS as atom names; nothing when there is no owner or no answer.
std::optional<QStringList> targets(int timeoutMs = defaultTimeoutMs, const char* selection = clipboardSelection,
                                   const Times& times = {0});

// The bytes under `target`; nothing when the owner refuses or does not answer.
std::optional<QByteArray> read(const QString& target, int timeoutMs = defaultTimeoutMs,
                               const char* selection = clipboardSelection, const Times& times = {0});

}  // namespace velquin::X11SelectionReader

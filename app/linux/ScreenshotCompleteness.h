// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a screenshot file has been written to its end.
//
// jpegReachesEnd(bytes) follows a JPEG's structure from its start-of-image marker:
// each marker segment is skipped by its length (so an end marker inside an
// embedded thumbnail does not count), each scan's entropy-coded data is read up to
// the next marker (stuffed bytes, restart markers and fill bytes are part of it),
// and the answer is true only when an end-of-image marker (FF D9) follows the last
// scan. Bytes cut anywhere before that marker give false, as does anything that is
// no JPEG. Pure; never fails.
//
// isCompleteScreenshot(file) opens the file by its path's bytes (a name that is
// not valid UTF-8 included) and is true when a .jpg/.jpeg file of at most 256 MiB
// reaches its end marker and decodes, and when any other image ends with its
// format's last part (a PNG's IEND chunk) and decodes in full without a reader
// error. The decode reads from the file, not from a copy in memory, and refuses
// a frame above kMaxFramePixels. A file that cannot be read is not complete. It
// may take seconds for a very large image: callers run it off the GUI thread.
// Thread-safe.
#pragma once

#include <QByteArray>

#include <filesystem>

namespace velquin {

bool jpegReachesEnd(const QByteArray& bytes);

bool isCompleteScreenshot(const std::filesystem::path& file);

}  // namespace velquin

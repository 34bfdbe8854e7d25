// SPDX-License-Identifier: GPL-3.0-or-later
// What one page render may cost, and how a render is told to stop.
//
// A RenderStop is asked while a page is being drawn; once it answers true the
// drawing ends as soon as the PDF library next looks, the render gives nothing and
// what it held is freed. An empty RenderStop never stops.
//
// renderBytes(pixels) is the memory a render of that bitmap holds at its peak: the
// library's own bitmap and the image made from it, 4 bytes a pixel each; 0 for an
// empty size. availableBytes() is what one render may take now: the smallest of
// kMaxRenderBytes, the memory the system reports available, and the room left
// under the process's address-space limit when it has one. fits(pixels) says
// whether renderBytes(pixels) is within availableBytes(); a page that does not
// fit is refused before any drawing rather than tried.
#pragma once

#include <QSize>

#include <cstdint>
#include <functional>

namespace velquin {

using RenderStop = std::function<bool()>;

namespace RenderLimits {

inline constexpr std::int64_t kBytesPerPixel = 4;
inline constexpr std::int64_t kCopiesAtPeak = 2;
inline constexpr std::int64_t kMaxRenderBytes = 2LL * 1024 * 1024 * 1024;

std::int64_t renderBytes(QSize pixels);

std::int64_t availableBytes();

bool fits(QSize pixels);

}  // namespace RenderLimits
}  // namespace velquin

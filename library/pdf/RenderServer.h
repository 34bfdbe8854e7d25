// SPDX-License-Identifier: GPL-3.0-or-later
// The page-render child's side: draws the pages the program asks for, one request
// at a time, each answered before the next is read (RenderProtocol).
//
// serve(in, out, pixels, cpuSecondsPerPage) reads requests from descriptor `in`
// and writes replies to `out` until `in` ends (0) or a request is malformed (1);
// after reporting Status::outOfMemory it ends with 3. A drawn page's pixels are
// copied into the shared memory file `pixels`; a page that does not fit in it is
// answered Status::tooLarge. The pages of one file are drawn by
// one PageRasterizer kept between requests, so a document is opened once however
// many of its pages are asked for; a request for another file opens that one.
// Before each page the process's CPU-time limit is moved to the time used so far
// plus cpuSecondsPerPage, so a page that draws for longer is ended by SIGXCPU.
// When memory runs out inside the PDF library (which aborts the process) the
// abort is answered with Status::outOfMemory first, unless a reply was already
// being written.
//
// limitProcess(addressSpaceBytes) gives the calling process its address-space
// limit and turns off core files; a build under AddressSanitizer or
// ThreadSanitizer reserves terabytes of address space, so there the sanitizer's
// own RSS limit (set by the program that starts the child) stands in for it.
#pragma once

#include <cstdint>

namespace velquin::RenderServer {

bool limitProcess(std::int64_t addressSpaceBytes);

int serve(int in, int out, int pixels, int cpuSecondsPerPage);

}  // namespace velquin::RenderServer

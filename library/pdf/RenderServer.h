// SPDX-License-Identifier: GPL-3.0-or-later
// The page-render child's side: draws the pages the program asks for, one request
// at a time, each answered before the next is read (RenderProtocol).
//
// serve(in, out, pixels, cpuSecondsPerPage) reads requests from the Unix stream
// socket `in` and writes replies to `out` until `in` ends (0) or a request is
// malformed (1); after reporting Status::outOfMemory it ends with 3. Each request
// brings the file to draw as an open descriptor (RenderProtocol); a request
// without exactly one, or whose descriptor is not an open regular file, is
// malformed, and the descriptors that came with it are closed. The document is
// opened through that descriptor, never by a path of the program's. A drawn
// page's pixels are copied into the shared memory file `pixels`; a page that does
// not fit in it is answered Status::tooLarge. The pages of one file are drawn by
// one PageRasterizer kept between requests, so a document is opened once however
// many of its pages are asked for in a row: a request whose descriptor is of the
// same file, unchanged (device, inode, size and modification time), has its
// descriptor closed; one for another file closes the document and opens that one.
// The child thus holds, besides its own, at most the descriptor of the one open
// document and the PDF library's own file of it, however many pages and documents
// it draws.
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

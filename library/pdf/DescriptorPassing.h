// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes with open file descriptors over a Unix stream socket (SCM_RIGHTS).
//
// send(socket, bytes, descriptors) writes all of `bytes`, the descriptors going
// with the first of them; the receiver gets descriptors of its own for the same
// open files, which the sender may close as soon as send() returns. It is false
// when the socket fails or its other end is closed (never SIGPIPE); then the
// receiver may have got part of the bytes.
//
// receive(socket, data, size, descriptors) reads exactly `size` bytes into `data`
// and appends every descriptor that came with them to `descriptors`, each
// close-on-exec; they are the caller's to close, whatever the outcome. It is
// `ended` when the other end closed before the first byte, `broken` when it
// closed within them, when reading fails, or when descriptors came that did not
// fit (the system closes those, so the count the sender meant is unknown). At
// most kMaxDescriptors descriptors are taken in one read.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <span>
#include <vector>

namespace velquin::DescriptorPassing {

inline constexpr std::size_t kMaxDescriptors = 4;

enum class Received { complete, ended, broken };

bool send(int socket, const QByteArray& bytes, std::span<const int> descriptors);

Received receive(int socket, char* data, std::size_t size, std::vector<int>& descriptors);

}  // namespace velquin::DescriptorPassing

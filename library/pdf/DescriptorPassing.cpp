// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/DescriptorPassing.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace velquin::DescriptorPassing {

namespace {

// Room for the control message of kMaxDescriptors descriptors, aligned as the
// system's headers require.
union ControlBuffer {
  // CMSG_SPACE covers the header and its padding; the cmsghdr member gives the buffer that
  // header's alignment.
  char bytes[CMSG_SPACE(kMaxDescriptors * sizeof(int))];
  cmsghdr header;
};

}  // namespace

bool send(int socket, const QByteArray& bytes, std::span<const int> descriptors) {
  // Descriptors travel with data bytes, so a call with no bytes is refused, as is one with more
  // descriptors than the buffer holds.
  if (bytes.isEmpty() || descriptors.size() > kMaxDescriptors) return false;
  const char* data = bytes.constData();
  auto left = static_cast<std::size_t>(bytes.size());
  ControlBuffer control{};
  bool withDescriptors = !descriptors.empty();
  while (left > 0) {
    iovec part{const_cast<char*>(data), left};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    // The control part is set for each attempt while withDescriptors holds: only the first part
    // that is sent carries it, and an interrupted call retries with it still attached.
    if (withDescriptors) {
      const std::size_t descriptorBytes = descriptors.size() * sizeof(int);
      message.msg_control = control.bytes;
      message.msg_controllen = CMSG_SPACE(descriptorBytes);
      cmsghdr* header = CMSG_FIRSTHDR(&message);
      header->cmsg_level = SOL_SOCKET;
      header->cmsg_type = SCM_RIGHTS;
      header->cmsg_len = CMSG_LEN(descriptorBytes);
      std::memcpy(CMSG_DATA(header), descriptors.data(), descriptorBytes);
    }
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; a short write leaves the
    // rest for the next pass.
    const ssize_t sent = sendmsg(socket, &message, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    withDescriptors = false;
    data += sent;
    left -= static_cast<std::size_t>(sent);
  }
  return true;
}

Received receive(int socket, char* data, std::size_t size, std::vector<int>& descriptors) {
  const std::size_t wanted = size;
  bool lost = false;
  while (size > 0) {
    iovec part{data, size};
    ControlBuffer control{};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control.bytes;
    // The buffer holds only kMaxDescriptors, and more sets MSG_CTRUNC; MSG_CMSG_CLOEXEC marks each
    // descriptor close-on-exec as it arrives.
    message.msg_controllen = sizeof control.bytes;
    const ssize_t got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    if (got < 0 && errno == EINTR) continue;
    if (got > 0) {
      for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
        // The count comes from the header's length beyond its own header, and each descriptor is
        // copied with memcpy because the data need not be int-aligned.
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t index = 0; index < count; ++index) {
          int descriptor = -1;
          std::memcpy(&descriptor, CMSG_DATA(header) + index * sizeof(int), sizeof descriptor);
          descriptors.push_back(descriptor);
        }
      }
      // A truncation is remembered while the remaining bytes are still read, and makes the final
      // result broken.
      lost = lost || (message.msg_flags & MSG_CTRUNC) != 0;
    }
    // Example: when 8 bytes are wanted, an end of stream at once gives ended, but 3 bytes followed
    // by an end give broken.
    if (got == 0 && size == wanted) return Received::ended;
    if (got <= 0) return Received::broken;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return lost ? Received::broken : Received::complete;
}

}  // namespace velquin::DescriptorPassing

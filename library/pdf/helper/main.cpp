// SPDX-License-Identifier: GPL-3.0-or-later
// velquin-render: the child process that draws PDF pages for Velquin, so that no
// page's drawing ever takes the program's own memory or time.
//
//   velquin-render ADDRESS_SPACE_BYTES CPU_SECONDS_PER_PAGE
//
// Started by the program (RenderChild) with a Unix stream socket as standard input
// and output and the shared memory file for the pixels as descriptor 3; each
// request brings the file to draw as a descriptor over the socket. Not meant to be
// run by hand. It limits itself first (RenderServer::limitProcess), then serves
// requests until the program closes its end. Exit status: 0 when the program
// closed the socket, 1 for a malformed request (one without its file's descriptor
// included), 2 for a bad command line or a limit that could not be set, 3 after
// running out of memory.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "library/pdf/RenderServer.h"

namespace {

template <typename Number>
bool parse(const char* text, Number& value) {
  const std::string_view view(text);
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  return error == std::errc() && end == view.data() + view.size() && value > 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t addressSpace = 0;
  int cpuSeconds = 0;
  if (argc != 3 || !parse(argv[1], addressSpace) || !parse(argv[2], cpuSeconds)) return 2;
  if (!velquin::RenderServer::limitProcess(addressSpace)) return 2;
  return velquin::RenderServer::serve(0, 1, 3, cpuSeconds);
}

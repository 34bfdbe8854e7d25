# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DBUILD=... -DSOURCE=... -DOUTPUT=... -P BuildNumber.cmake: writes OUTPUT, a
# header defining VELQUIN_BUILD as BUILD when set, else as the short hash of the
# source tree's git commit, else empty (no git). OUTPUT is rewritten only when its
# text changes, so only a new commit recompiles what includes it.
if(BUILD STREQUAL "")
  execute_process(COMMAND git rev-parse --short HEAD WORKING_DIRECTORY "${SOURCE}"
                  OUTPUT_VARIABLE hash OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0)
    set(BUILD "${hash}")
  endif()
endif()
file(WRITE "${OUTPUT}.new" "// Made by the build.\n#pragma once\n#define VELQUIN_BUILD \"${BUILD}\"\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")

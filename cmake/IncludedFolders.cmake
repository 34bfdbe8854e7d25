# SPDX-License-Identifier: GPL-3.0-or-later
# velquin_included_folders(FILE TOP OUT) sets OUT to the includes in FILE of
# "TOP/X/..." (quoted or angled), in file order, each as "X=<the include line,
# without surrounding blanks>". The layer checks read includes only through it, so
# both see the same lines.
function(velquin_included_folders file top out)
  set(found "")
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]${top}/([A-Za-z0-9_]+)/")
      string(STRIP "${line}" line)
      list(APPEND found "${CMAKE_MATCH_1}=${line}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
